#pragma once
// CRijndael: the system's one cipher. AES (FIPS-197) in electronic-codebook use: buffers and files
// are cut into independent 16-byte blocks, the last one zero-filled; no chaining, no IV.
//
// An object must be keyed before any transform; a new key replaces the old one completely. One
// object belongs to one thread at a time.

#include "shared/rijndael_rounds.h"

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

// Auto takes the AES instructions of the CPU for 16-byte blocks when it has them; Table always
// runs the lookup-table rounds (tests compare the two). Both give identical bytes.
enum class AesEngine { Auto, Table };

class CRijndael {
public:
    explicit CRijndael(AesEngine engine = AesEngine::Auto);
    virtual ~CRijndael();

    // keyLength and blockSize are 16, 24 or 32. A null key raises "Empty key"; other sizes raise
    // RijndaelError too, and leave the object as it was.
    void SetKey(const std::uint8_t* key, int keyLength = 16, int blockSize = 16);
    // The first 16 bytes of the UTF-8 text, AES-128. Texts shorter than 16 bytes are refused with
    // RijndaelError ("Key text too short"); every key text of the system has 16 ASCII characters.
    void SetKeyText(std::string_view text);
    [[nodiscard]] bool IsKeyed() const { return keyed_; }
    [[nodiscard]] int BlockSize() const { return blockSize_; }
    // true when the current key runs on the CPU's AES instructions.
    [[nodiscard]] bool UsesHardware() const { return hardware_; }

    // One block of BlockSize() bytes; in and out may be the same. Unkeyed: "Object not Initialized".
    void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    // The buffer, hex and file operations below work on 16-byte blocks; on an object keyed with
    // another block size they raise RijndaelError.

    // out must hold 16 * ceil(length / 16) bytes; outLength receives that number. out may be data.
    void EncryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                       std::size_t& outLength) const;
    // Decrypts the whole 16-byte pieces of data (a trailing shorter piece is ignored) and writes one
    // zero byte after them: out must hold outLength + 1 bytes, outLength = 16 * floor(length / 16).
    void DecryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                       std::size_t& outLength) const;

    // Whole files in the encrypted file format (16-byte encrypted length header, then the blocks).
    // Silent on failure: a source that cannot be opened leaves nothing; a created target stays.
    // Decryption writes at most the length in the header, and only bytes of whole blocks that are
    // in the source: a truncated source gives a shorter target, a source without a whole header
    // an empty one.
    void EncryptFileToFile(const std::string& sourcePath, const std::string& targetPath) const;
    void DecryptFileToFile(const std::string& sourcePath, const std::string& targetPath) const;

    // EncryptBuffer, then lower-case hex; length 0 gives "".
    [[nodiscard]] std::string EncryptToHex(const std::uint8_t* data, std::size_t length) const;
    // Each whole group of 32 characters gives 16 decrypted bytes appended to out; a shorter final
    // group is ignored. A character other than 0-9, a-f decodes as a wrong nibble, never an error.
    void DecryptFromHex(std::string_view text, std::vector<std::uint8_t>& out) const;

private:
    void RequireKey() const;
    void RequireKeyed16() const;
    // Whole 16-byte blocks, on whichever engine the key uses.
    void EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;
    void DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const;

    AesEngine engine_;
    bool keyed_ = false;
    int keyLength_ = 0;
    int blockSize_ = 16;
    int rounds_ = 0;
    bool hardware_ = false;  // 16-byte blocks on a CPU with AES instructions
    rijndael::RoundKeys encryptKeys_ = {};
    rijndael::RoundKeys decryptKeys_ = {};
    // The same round keys as bytes in block order, for the AES instructions.
    alignas(16) std::uint8_t hardwareEncryptKeys_[(rijndael::kMaxRounds + 1) * 16] = {};
    alignas(16) std::uint8_t hardwareDecryptKeys_[(rijndael::kMaxRounds + 1) * 16] = {};
};

}  // namespace quillet
