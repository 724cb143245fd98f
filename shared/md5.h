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
    void Transform(const std::uint8_t block[64]);

    std::uint32_t state_[4];
    std::uint64_t bitCount_;
    std::uint8_t buffer_[64];
};

[[nodiscard]] std::string HexLower(const std::uint8_t* data, std::size_t length);

class CMD5 {
public:
    // The text (UTF-8) is fed in pieces of 128 UTF-16 code units, each converted by itself.
    std::string HashText(std::string_view text);
    // Empty when the file cannot be opened.
    std::string HashFile(const std::string& path);
    // Digest of raw bytes.
    std::string HashBytes(const void* data, std::size_t length);
    [[nodiscard]] const std::string& LastDigest() const { return last_; }

private:
    Md5 md5_;
    std::string last_;
};

}  // namespace quillet
