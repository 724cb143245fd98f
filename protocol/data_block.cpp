#include "protocol/data_block.h"

#include "platform/random.h"
#include "protocol/frames.h"
#include "shared/filler_stream.h"
#include "shared/md5.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace quillet::protocol {
namespace {

constexpr std::size_t Whole16(std::size_t n) { return (n + 15) / 16 * 16; }

// Masks plain[1..n], encrypts the chunk to cipherArea and fills the rest of the area. Returns C.
std::size_t SealChunk(const CRijndael& cipher, FillerStream& filler, std::span<std::uint8_t> plain, std::size_t n,
                      std::uint8_t* cipherArea) {
    const std::uint8_t m = platform::RandomByte();
    plain[0] = m;
    for (std::size_t i = 1; i <= n; ++i) plain[i] ^= m;
    std::size_t c = 0;
    cipher.EncryptBuffer(plain.data(), n + 1, cipherArea, c);
    filler.Fill(cipherArea + c, kChunkAreaSize - c);
    return c;
}

bool SealFits(std::span<std::uint8_t> plain, std::size_t n, std::span<std::uint8_t> block,
              std::size_t blockSize) {
    return n >= 1 && n <= kChunkDataMax && plain.size() >= Whole16(n + 1) &&
           block.size() >= blockSize;
}

OpenedBlock OpenChunk(const CRijndael& cipher, CMD5& md5, const std::uint8_t* cipherArea,
                      std::size_t plainLength, const char* digest, std::span<std::uint8_t> plain) {
    // Only the whole blocks that hold the chunk; the rest of the area is filler.
    const std::size_t cipherLength = Whole16(plainLength);
    if (plain.size() < cipherLength + 1) return {};
    std::size_t decrypted = 0;
    cipher.DecryptBuffer(cipherArea, cipherLength, plain.data(), decrypted);
    const std::size_t n = plainLength - 1;
    const std::uint8_t m = plain[0];
    for (std::size_t i = 1; i <= n; ++i) plain[i] ^= m;
    const std::string actual = md5.HashBytes(plain.data() + 1, n);
    if (actual.size() != kDigestTextLength ||
        std::memcmp(actual.data(), digest, kDigestTextLength) != 0)
        return {BlockStatus::DigestMismatch, {}};
    return {BlockStatus::Ok, std::span<const std::uint8_t>(plain.data() + 1, n)};
}

void CopyDigest(const std::string& text, std::array<char, kDigestTextLength>& out) {
    std::memcpy(out.data(), text.data(), std::min(text.size(), kDigestTextLength));
}

}  // namespace

std::size_t SealUploadBlock(const CRijndael& cipher, CMD5& md5, FillerStream& filler, std::span<std::uint8_t> plain,
                            std::size_t n, std::span<std::uint8_t> block) {
    if (!SealFits(plain, n, block, kUploadBlockSize)) return 0;
    UploadBlockHeader header;
    CopyDigest(md5.HashBytes(plain.data() + 1, n), header.digest);
    header.cipherLength =
        static_cast<std::uint16_t>(SealChunk(cipher, filler, plain, n, block.data() + kUploadChunkOffset));
    header.plainLength = static_cast<std::uint16_t>(n + 1);
    WriteUploadBlockHeader(header, block);
    return n + 1;
}

std::size_t SealDownloadBlock(const CRijndael& cipher, CMD5& md5, FillerStream& filler,
                              std::span<std::uint8_t> plain, std::size_t n, std::span<std::uint8_t> block) {
    if (!SealFits(plain, n, block, kDownloadBlockSize)) return 0;
    DownloadBlockHeader header;
    CopyDigest(md5.HashBytes(plain.data() + 1, n), header.digest);
    (void)SealChunk(cipher, filler, plain, n, block.data() + kDownloadChunkOffset);
    header.plainLength = static_cast<std::uint16_t>(n + 1);
    WriteDownloadBlockHeader(header, block);
    return n + 1;
}

OpenedBlock OpenDownloadBlock(const CRijndael& cipher, CMD5& md5,
                              std::span<const std::uint8_t> block, std::span<std::uint8_t> plain) {
    auto header = ParseDownloadBlockHeader(block);
    if (!header) return {};
    return OpenChunk(cipher, md5, block.data() + kDownloadChunkOffset, header->plainLength,
                     header->digest.data(), plain);
}

OpenedBlock OpenUploadBlock(const CRijndael& cipher, CMD5& md5, std::span<const std::uint8_t> block,
                            std::span<std::uint8_t> plain) {
    auto header = ParseUploadBlockHeader(block);
    if (!header) return {};
    return OpenChunk(cipher, md5, block.data() + kUploadChunkOffset, header->plainLength,
                     header->digest.data(), plain);
}

}  // namespace quillet::protocol
