#pragma once
// CRijndael: the system's one cipher. AES (FIPS-197) in electronic-codebook use: buffers and files
// are cut into independent 16-byte blocks, the last one zero-filled; no chaining, no IV.
//
// An object must be keyed before any transform; a new key replaces the old one completely. One
// object belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Raised for "Object not Initialized" and "Empty key"; no caller provokes either.
class RijndaelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CRijndael {
public:
    CRijndael();
    virtual ~CRijndael();

    // keyLength and blockSize are 16, 24 or 32. A null key raises "Empty key"; other sizes raise
    // RijndaelError too.
    void SetKey(const std::uint8_t* key, int keyLength = 16, int blockSize = 16);
    // The first 16 bytes of the UTF-8 text, AES-128. Texts shorter than 16 bytes are refused with
    // RijndaelError ("Key text too short"); every key text of the system has 16 ASCII characters.
    void SetKeyText(std::string_view text);
    [[nodiscard]] bool IsKeyed() const { return keyed_; }
    [[nodiscard]] int BlockSize() const { return blockSize_; }

    // One block of BlockSize() bytes; in and out may be the same. Unkeyed: "Object not Initialized".
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // out must hold 16 * ceil(length / 16) bytes; outLength receives that number.
    void EncryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                       std::size_t& outLength) const;
    // Decrypts the whole 16-byte pieces of data (a trailing shorter piece is ignored) and writes one
    // zero byte after them: out must hold outLength + 1 bytes, outLength = 16 * floor(length / 16).
    void DecryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                       std::size_t& outLength) const;

    // Whole files in the encrypted file format (16-byte encrypted length header, then the blocks).
    // Silent on failure: a source that cannot be opened leaves nothing; a created target stays.
    void EncryptFileToFile(const std::string& sourcePath, const std::string& targetPath) const;
    void DecryptFileToFile(const std::string& sourcePath, const std::string& targetPath) const;

    // EncryptBuffer, then lower-case hex; length 0 gives "".
    [[nodiscard]] std::string EncryptToHex(const std::uint8_t* data, std::size_t length) const;
    // Each whole group of 32 characters gives 16 decrypted bytes appended to out; a shorter final
    // group is ignored. A character other than 0-9, a-f decodes as a wrong nibble, never an error.
    void DecryptFromHex(std::string_view text, std::vector<std::uint8_t>& out) const;

private:
    void RequireKey() const;

    bool keyed_ = false;
    int keyLength_ = 0;
    int blockSize_ = 16;
    int rounds_ = 0;
    bool hardware_ = false;  // AES-128 with 16-byte blocks on a CPU with AES instructions
    std::uint32_t encryptKeys_[15][8] = {};
    std::uint32_t decryptKeys_[15][8] = {};
};

}  // namespace quillet
