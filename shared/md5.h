#pragma once
// CMD5: MD5 (RFC 1321) digests as 32 lower-case hex characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

// The raw RFC 1321 digest engine.
class Md5 {
public:
    Md5() { Reset(); }
    void Reset();
    void Update(const void* data, std::size_t length);
    // Finishes the digest; the object must be Reset before it is used again.
    void Final(std::uint8_t digest[16]);

private:
    // Runs the compression function over blocks consecutive 64-byte blocks.
    void Transform(const std::uint8_t* blocks, std::size_t count);

    std::uint32_t state_[4];
    std::uint64_t byteCount_;  // bytes fed so far, modulo 2^64
    std::uint8_t buffer_[64];  // the part block not yet compressed
};

[[nodiscard]] std::string HexLower(const std::uint8_t* data, std::size_t length);

class CMD5 {
public:
    // The text (UTF-8) is fed in pieces of 128 UTF-16 code units, each converted by itself.
    std::string HashText(std::string_view text);
    // Empty when the file cannot be opened. Reads no further than the first 512-byte boundary at
    // or past the length the file had when the call began, so a growing file hashes the same as
    // with 512-byte reads.
    std::string HashFile(const std::string& path);
    // Digest of raw bytes.
    std::string HashBytes(const void* data, std::size_t length);
    [[nodiscard]] const std::string& LastDigest() const { return last_; }

private:
    std::string Finish();

    Md5 md5_;
    std::string last_;
};

}  // namespace quillet
