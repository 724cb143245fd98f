// CZipUtil::ExtractBytes over arbitrary bytes as an archive held in memory, as the server unpacks
// a small upload: a damaged or hostile archive must give false without a crash, never more bytes
// than the limit, and an empty result on failure.

#include "shared/zip_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kLimit = 64 * 1024;
    std::vector<std::uint8_t> content;
    const bool extracted =
        quillet::CZipUtil::ExtractBytes(std::span<const std::uint8_t>(data, size), "transfer.dat", kLimit, content);
    if (content.size() > kLimit || (!extracted && !content.empty())) std::abort();
    return 0;
}
