// The rebuilding end of a delta transfer under any instruction stream: copies and literals are
// taken only within the old version and up to the announced size, and the output never grows
// past it.
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_rebuild.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

namespace batch = quillet::protocol::batch;

// A small old version, made once per process and removed when it ends.
struct Files {
    std::string base;
    ~Files() {
        (void)quillet::platform::RemoveFile(base);
        (void)quillet::platform::RemoveFile(base + ".out");
    }
};

const std::string& BasePath() {
    static const Files files{[] {
        std::uint8_t r[8];
        quillet::platform::FillRandom(r, sizeof r);
        std::string p = "/tmp/fuzz_delta_rebuild_";
        for (const std::uint8_t b : r) p += static_cast<char>('a' + b % 26);
        quillet::platform::File f;
        std::vector<std::uint8_t> bytes(3000);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        if (f.Open(p, quillet::platform::FileMode::CreateWrite)) (void)f.Write(bytes.data(), bytes.size());
        return p;
    }()};
    return files.base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int64_t target = data[0] * 37 + data[1];
    quillet::platform::File base;
    quillet::platform::File out;
    const std::string outPath = BasePath() + ".out";
    if (!base.Open(BasePath(), quillet::platform::FileMode::ReadShared) ||
        !out.Open(outPath, quillet::platform::FileMode::CreateWrite))
        return 0;
    batch::DeltaRebuild rebuild;
    rebuild.Begin(base, base.Length(), out, outPath, target);
    std::span<const std::uint8_t> rest(data + 2, size - 2);
    for (int step = 0; step < 64 && !rest.empty(); ++step) {
        const std::uint8_t tag = rest[0];
        rest = rest.subspan(1);
        bool taken = false;
        if (tag & 1) {
            if (rest.size() < 16) break;
            const auto copy = batch::ReadCopyRange(rest.first(16));
            rest = rest.subspan(16);
            taken = copy && rebuild.Copy(*copy);
        } else {
            const std::size_t n = std::min<std::size_t>(tag >> 1, rest.size());
            taken = rebuild.Literal(rest.first(n));
            rest = rest.subspan(n);
        }
        if (rebuild.Produced() > target) __builtin_trap();
        if (!taken) break;
    }
    (void)rebuild.Finish("d41d8cd98f00b204e9800998ecf8427e");
    out.Close();
    if (quillet::platform::FileLength(outPath) > target) __builtin_trap();
    return 0;
}
