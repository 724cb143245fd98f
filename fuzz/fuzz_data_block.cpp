// Data blocks from the wire: a download block as the client gets it and an upload block as the
// storage server gets it. Headers, lengths and digests must be checked without reading past the
// bytes that arrived, whatever they hold.
#include "protocol/data_block.h"
#include "protocol/frames.h"
#include "shared/md5.h"
#include "shared/rijndael.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {
constexpr std::uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::protocol;
    // Short inputs stand for the header of a whole block whose chunk area is zero.
    std::vector<std::uint8_t> block(data, data + size);
    if (block.size() < kUploadBlockSize) block.resize(kUploadBlockSize, 0);
    quillet::CRijndael cipher;
    cipher.SetKey(kKey, 16, 16);
    quillet::CMD5 md5;
    // Exact-size buffers, so the sanitizer sees any access past them.
    std::vector<std::uint8_t> plain(kChunkAreaSize + 1);
    std::vector<std::uint8_t> download(block.begin(), block.begin() + kDownloadBlockSize);
    OpenedBlock d = OpenDownloadBlock(cipher, md5, download, plain);
    if (d.status == BlockStatus::Ok && d.data.size() > kChunkDataMax) __builtin_trap();
    OpenedBlock u = OpenUploadBlock(cipher, md5, std::span<const std::uint8_t>(block).first(kUploadBlockSize), plain);
    if (u.status == BlockStatus::Ok && u.data.size() > kChunkDataMax) __builtin_trap();
    // A block too short for its kind is refused, never read.
    if (OpenDownloadBlock(cipher, md5, std::span<const std::uint8_t>(download).first(size % kDownloadBlockSize), plain).status != BlockStatus::Malformed)
        __builtin_trap();
    return 0;
}
