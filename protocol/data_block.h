#pragma once
// The chunk of a data block in both directions: the file bytes behind one random mask byte,
// AES-encrypted under the session key, with the MD5 text digest of the file bytes in the header.
// Client, server-remote program and storage server share these, so both ends agree byte for
// byte. The cipher must already hold the session key.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet {
class CMD5;
class CRijndael;
class FillerStream;
}  // namespace quillet

namespace quillet::protocol {

// plain holds the n file bytes (1 to 63999) from index 1; index 0 takes the mask and the bytes
// are masked in place. block must hold a whole upload block (64042 bytes) or download block
// (64039); the cipher area past the chunk is filled from filler. Returns L = n + 1, or 0
// (nothing written) when n or a span is out of range.
std::size_t SealUploadBlock(const CRijndael& cipher, CMD5& md5, FillerStream& filler, std::span<std::uint8_t> plain,
                            std::size_t n, std::span<std::uint8_t> block);
std::size_t SealDownloadBlock(const CRijndael& cipher, CMD5& md5, FillerStream& filler,
                              std::span<std::uint8_t> plain, std::size_t n, std::span<std::uint8_t> block);

enum class BlockStatus {
    Ok,
    Malformed,       // header, lengths or checksum wrong, or a span too small
    DigestMismatch,  // well formed, but the bytes are not those the digest names
};

struct OpenedBlock {
    BlockStatus status = BlockStatus::Malformed;
    std::span<const std::uint8_t> data;  // the file bytes inside plain (Ok only)
};

// Checks the header, decrypts the chunk into plain (at least 64001 bytes), unmasks it and
// compares its digest. Reads nothing past block.
[[nodiscard]] OpenedBlock OpenDownloadBlock(const CRijndael& cipher, CMD5& md5,
                                            std::span<const std::uint8_t> block,
                                            std::span<std::uint8_t> plain);
[[nodiscard]] OpenedBlock OpenUploadBlock(const CRijndael& cipher, CMD5& md5,
                                          std::span<const std::uint8_t> block,
                                          std::span<std::uint8_t> plain);

}  // namespace quillet::protocol
