// CZipUtil on a 64 MiB file of mixed content (log-like text and random bytes in alternate 1 MiB
// blocks), beside zlib's compress2 at the same level on the same bytes in memory: the price of
// libzip, the file round trip and the ZIP structure over bare Deflate.

#include "platform/file_system.h"
#include "shared/file_neu.h"
#include "shared/zip_util.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using quillet::CFileNeu;
using quillet::CZipUtil;
namespace platform = quillet::platform;

constexpr std::size_t kDataBytes = 64u * 1024 * 1024;
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr double kMegabyte = 1e6;

std::string MixedData() {
    std::mt19937_64 generator(20240131);
    std::string data;
    data.reserve(kDataBytes);
    for (std::size_t block = 0; data.size() < kDataBytes; ++block) {
        std::size_t end = std::min(data.size() + kBlockBytes, kDataBytes);
        if (block % 2 == 0) {
            for (std::uint64_t line = 0; data.size() < end; ++line) {
                data += "2024-01-31 12:00:" + std::to_string(line % 60) + " upload folder\\file_" +
                        std::to_string(generator() % 5000) + ".dat done, " + std::to_string(generator() % 100000) +
                        " bytes\r\n";
            }
            data.resize(end);
        } else {
            while (data.size() < end) {
                std::uint64_t r = generator();
                for (int i = 0; i < 8 && data.size() < end; ++i) data.push_back(static_cast<char>(r >> (8 * i)));
            }
        }
    }
    return data;
}

// The data, a file holding it and an archive of it, in a folder removed at the end.
class Workspace {
public:
    Workspace() : folder_(quillet::platform::MakeTempFolder("quillet-bench-zip-")), data_(MixedData()) {
        CFileNeu file;
        ok_ = !folder_.empty() && file.Open(Source(), CFileNeu::OpenFlags::CreateWrite) &&
              file.Write(data_.data(), data_.size());
    }
    ~Workspace() {
        if (!folder_.empty()) (void)quillet::platform::RemoveTree(folder_);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] const std::string& Data() const { return data_; }
    [[nodiscard]] std::string Source() const { return folder_ + "/source.bin"; }
    [[nodiscard]] std::string Archive() const { return folder_ + "/source.zip"; }
    [[nodiscard]] std::string Target() const { return folder_ + "/extracted.bin"; }

private:
    std::string folder_;
    std::string data_;
    bool ok_ = false;
};

void SetThroughput(benchmark::State& state, std::int64_t compressedBytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDataBytes));
    state.counters["MB"] =
        benchmark::Counter(kDataBytes / kMegabyte, benchmark::Counter::kIsIterationInvariantRate);
    if (compressedBytes > 0) state.counters["ratio"] = static_cast<double>(compressedBytes) / kDataBytes;
}

void ZipAddFile(benchmark::State& state, const Workspace& ws) {
    CZipUtil zip;
    (void)zip.SetArchive(ws.Archive());
    for (auto _ : state) {
        state.PauseTiming();
        (void)platform::RemoveFile(ws.Archive());
        state.ResumeTiming();
        if (!zip.AddFile("transfer.dat", ws.Source())) {
            state.SkipWithError("AddFile failed");
            return;
        }
    }
    SetThroughput(state, platform::FileLength(ws.Archive()));
}

void ZlibCompress2Level6(benchmark::State& state, const Workspace& ws) {
    std::vector<Bytef> out(compressBound(kDataBytes));
    uLongf outLength = 0;
    for (auto _ : state) {
        outLength = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &outLength, reinterpret_cast<const Bytef*>(ws.Data().data()), kDataBytes, 6) !=
            Z_OK) {
            state.SkipWithError("compress2 failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetThroughput(state, static_cast<std::int64_t>(outLength));
}

void ZipExtractFile(benchmark::State& state, const Workspace& ws) {
    CZipUtil zip;
    (void)zip.SetArchive(ws.Archive());
    if (!platform::Exists(ws.Archive()) && !zip.AddFile("transfer.dat", ws.Source())) {
        state.SkipWithError("AddFile failed");
        return;
    }
    for (auto _ : state) {
        if (!zip.ExtractFile(ws.Archive(), "transfer.dat", ws.Target())) {
            state.SkipWithError("ExtractFile failed");
            return;
        }
    }
    SetThroughput(state, 0);
    if (platform::FileLength(ws.Target()) != static_cast<std::int64_t>(kDataBytes)) {
        state.SkipWithError("extracted length differs");
    }
}

void ZlibUncompress(benchmark::State& state, const Workspace& ws) {
    std::vector<Bytef> packed(compressBound(kDataBytes));
    uLongf packedLength = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(ws.Data().data()), kDataBytes, 6) !=
        Z_OK) {
        state.SkipWithError("compress2 failed");
        return;
    }
    std::vector<Bytef> out(kDataBytes);
    for (auto _ : state) {
        uLongf outLength = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &outLength, packed.data(), packedLength) != Z_OK) {
            state.SkipWithError("uncompress failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetThroughput(state, 0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Workspace ws;
    if (!ws.Ok()) {
        std::fprintf(stderr, "bench_zip: cannot write the 64 MiB source file\n");
        return 1;
    }
    using Fn = void (*)(benchmark::State&, const Workspace&);
    const std::pair<const char*, Fn> benchmarks[] = {
        {"CZipUtil_AddFile_64MiB", ZipAddFile},
        {"zlib_compress2_level6_64MiB", ZlibCompress2Level6},
        {"CZipUtil_ExtractFile_64MiB", ZipExtractFile},
        {"zlib_uncompress_64MiB", ZlibUncompress},
    };
    for (const auto& [name, fn] : benchmarks) {
        benchmark::RegisterBenchmark(name, [fn = fn, &ws](benchmark::State& state) { fn(state, ws); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
