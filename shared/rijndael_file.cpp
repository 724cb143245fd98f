// The file operations of CRijndael: the encrypted file format is a 16-byte encrypted header with
// the plain length (unsigned 64-bit little-endian in bytes 0-7), then the plain bytes encrypted
// as EncryptBuffer does.

#include "shared/rijndael.h"

#include "shared/file_neu.h"

#include <cstring>
#include <vector>

namespace quillet {
namespace {

constexpr std::size_t kBlock = 16;
// A multiple of 1024: for a regular file every read but the last is full, so the output equals
// that of 1024-byte chunks, with fewer calls.
constexpr std::size_t kChunk = 64 * 1024;

// Reads until count bytes or the end; the number read.
std::size_t ReadFull(CFileNeu& file, std::uint8_t* buffer, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        std::size_t n = file.Read(buffer + total, count - total);
        if (n == 0) break;
        total += n;
    }
    return total;
}

}  // namespace

void CRijndael::EncryptFileToFile(const std::string& sourcePath,
                                  const std::string& targetPath) const {
    RequireKeyed16();
    CFileNeu source;
    if (!source.Open(sourcePath, CFileNeu::OpenFlags::ReadShared)) return;
    CFileNeu target;
    if (!target.Open(targetPath, CFileNeu::OpenFlags::CreateWrite)) return;

    const std::int64_t length = source.GetLength();
    if (length < 0) return;
    std::uint8_t header[kBlock] = {};
    auto plainLength = static_cast<std::uint64_t>(length);
    for (int i = 0; i < 8; ++i) header[i] = static_cast<std::uint8_t>(plainLength >> (8 * i));
    EncryptBlocks(header, header, 1);
    if (!target.Write(header, kBlock)) return;

    std::vector<std::uint8_t> buffer(kChunk);
    for (;;) {
        // Full chunks, so the zero fill can only fall on the file's last piece.
        std::size_t n = ReadFull(source, buffer.data(), kChunk);
        if (n == 0) break;
        std::size_t encrypted = 0;
        EncryptBuffer(buffer.data(), n, buffer.data(), encrypted);
        if (!target.Write(buffer.data(), encrypted)) return;
    }
}

void CRijndael::DecryptFileToFile(const std::string& sourcePath,
                                  const std::string& targetPath) const {
    RequireKeyed16();
    CFileNeu source;
    if (!source.Open(sourcePath, CFileNeu::OpenFlags::ReadShared)) return;
    CFileNeu target;
    if (!target.Open(targetPath, CFileNeu::OpenFlags::CreateWrite)) return;

    std::uint8_t header[kBlock];
    if (ReadFull(source, header, kBlock) != kBlock) return;
    DecryptBlocks(header, header, 1);
    std::uint64_t remaining = 0;
    for (int i = 0; i < 8; ++i) remaining |= std::uint64_t{header[i]} << (8 * i);

    // pending: bytes of a block that a short read split; they wait for the rest of their block.
    // A source that ends inside a block drops that part block: it cannot be decrypted.
    std::vector<std::uint8_t> buffer(kChunk);
    std::size_t pending = 0;
    while (remaining > 0) {
        std::size_t n = source.Read(buffer.data() + pending, kChunk - pending);
        if (n == 0) break;
        const std::size_t have = pending + n;
        const std::size_t whole = have / kBlock * kBlock;
        DecryptBlocks(buffer.data(), buffer.data(), whole / kBlock);
        const std::size_t keep = remaining < whole ? static_cast<std::size_t>(remaining) : whole;
        if (!target.Write(buffer.data(), keep)) return;
        remaining -= keep;
        pending = have - whole;
        std::memmove(buffer.data(), buffer.data() + whole, pending);
    }
}

}  // namespace quillet
