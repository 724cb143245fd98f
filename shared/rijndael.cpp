#include "shared/rijndael.h"

#include "shared/md5.h"
#include "shared/rijndael_aesni.h"

#include <cstring>

namespace quillet {
namespace rijndael {

bool HardwareAesAvailable() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
#else
    return false;
#endif
}

}  // namespace rijndael

namespace {

constexpr std::size_t kBlock = 16;

void WordsToBytes(const rijndael::RoundKeys& keys, int rounds, std::uint8_t* bytes) {
    for (int r = 0; r <= rounds; ++r) {
        for (int j = 0; j < 4; ++j) {
            std::uint32_t w = keys[r][j];
            std::uint8_t* p = bytes + 16 * r + 4 * j;
            p[0] = static_cast<std::uint8_t>(w >> 24);
            p[1] = static_cast<std::uint8_t>(w >> 16);
            p[2] = static_cast<std::uint8_t>(w >> 8);
            p[3] = static_cast<std::uint8_t>(w);
        }
    }
}

// Key material must not linger in freed memory; volatile keeps the stores.
void Wipe(void* p, std::size_t n) {
    auto* v = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

// A character outside 0-9, a-f decodes as 0: wrong bytes, never an error.
std::uint8_t Nibble(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

}  // namespace

CRijndael::CRijndael(AesEngine engine) : engine_(engine) {}

CRijndael::~CRijndael() {
    Wipe(encryptKeys_, sizeof encryptKeys_);
    Wipe(decryptKeys_, sizeof decryptKeys_);
    Wipe(hardwareEncryptKeys_, sizeof hardwareEncryptKeys_);
    Wipe(hardwareDecryptKeys_, sizeof hardwareDecryptKeys_);
}

void CRijndael::SetKey(const std::uint8_t* key, int keyLength, int blockSize) {
    if (key == nullptr) throw RijndaelError("Empty key");
    auto valid = [](int n) { return n == 16 || n == 24 || n == 32; };
    if (!valid(keyLength)) throw RijndaelError("Incorrect key length");
    if (!valid(blockSize)) throw RijndaelError("Incorrect block size");

    keyLength_ = keyLength;
    blockSize_ = blockSize;
    rounds_ = rijndael::RoundsFor(keyLength, blockSize);
    rijndael::ExpandKey(key, keyLength, blockSize, encryptKeys_, decryptKeys_);
    hardware_ = engine_ == AesEngine::Auto && blockSize == 16 && rijndael::HardwareAesAvailable();
    if (hardware_) {
        WordsToBytes(encryptKeys_, rounds_, hardwareEncryptKeys_);
        WordsToBytes(decryptKeys_, rounds_, hardwareDecryptKeys_);
    }
    keyed_ = true;
}

void CRijndael::SetKeyText(std::string_view text) {
    if (text.size() < 16) throw RijndaelError("Key text too short");
    SetKey(reinterpret_cast<const std::uint8_t*>(text.data()), 16, 16);
}

void CRijndael::RequireKey() const {
    if (!keyed_) throw RijndaelError("Object not Initialized");
}

void CRijndael::RequireKeyed16() const {
    RequireKey();
    if (blockSize_ != 16) throw RijndaelError("Buffer operations need 16-byte blocks");
}

void CRijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    RequireKey();
    if (blockSize_ == 16) {
        EncryptBlocks(in, out, 1);
    } else {
        rijndael::EncryptBlockGeneral(encryptKeys_, rounds_, blockSize_ / 4, in, out);
    }
}

void CRijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
    RequireKey();
    if (blockSize_ == 16) {
        DecryptBlocks(in, out, 1);
    } else {
        rijndael::DecryptBlockGeneral(decryptKeys_, rounds_, blockSize_ / 4, in, out);
    }
}

void CRijndael::EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
    if (hardware_) {
        rijndael::HardwareEncryptBlocks(hardwareEncryptKeys_, rounds_, in, out, blocks);
        return;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        rijndael::EncryptBlock16(encryptKeys_, rounds_, in + kBlock * i, out + kBlock * i);
    }
}

void CRijndael::DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) const {
    if (hardware_) {
        rijndael::HardwareDecryptBlocks(hardwareDecryptKeys_, rounds_, in, out, blocks);
        return;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        rijndael::DecryptBlock16(decryptKeys_, rounds_, in + kBlock * i, out + kBlock * i);
    }
}

void CRijndael::EncryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                              std::size_t& outLength) const {
    RequireKeyed16();
    const std::size_t whole = length / kBlock;
    const std::size_t rest = length % kBlock;
    if (whole > 0) EncryptBlocks(data, out, whole);
    if (rest > 0) {
        std::uint8_t last[kBlock] = {};
        std::memcpy(last, data + whole * kBlock, rest);
        EncryptBlocks(last, out + whole * kBlock, 1);
    }
    outLength = (whole + (rest > 0 ? 1 : 0)) * kBlock;
}

void CRijndael::DecryptBuffer(const std::uint8_t* data, std::size_t length, std::uint8_t* out,
                              std::size_t& outLength) const {
    RequireKeyed16();
    const std::size_t whole = length / kBlock;
    if (whole > 0) DecryptBlocks(data, out, whole);
    out[whole * kBlock] = 0;
    outLength = whole * kBlock;
}

std::string CRijndael::EncryptToHex(const std::uint8_t* data, std::size_t length) const {
    RequireKeyed16();
    if (length == 0) return {};
    std::vector<std::uint8_t> encrypted((length + kBlock - 1) / kBlock * kBlock);
    std::size_t written = 0;
    EncryptBuffer(data, length, encrypted.data(), written);
    return HexLower(encrypted.data(), written);
}

void CRijndael::DecryptFromHex(std::string_view text, std::vector<std::uint8_t>& out) const {
    RequireKeyed16();
    const std::size_t groups = text.size() / (2 * kBlock);
    if (groups == 0) return;
    const std::size_t start = out.size();
    out.resize(start + groups * kBlock);
    std::uint8_t* bytes = out.data() + start;
    for (std::size_t i = 0; i < groups * kBlock; ++i) {
        bytes[i] = static_cast<std::uint8_t>((Nibble(text[2 * i]) << 4) | Nibble(text[2 * i + 1]));
    }
    DecryptBlocks(bytes, bytes, groups);
}

}  // namespace quillet
