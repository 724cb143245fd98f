#pragma once
// The AES-NI path of CRijndael for 16-byte blocks. Only call these when HardwareAesAvailable() is
// true; the translation unit is compiled with the AES and SSE4.1 instruction sets.

#include <cstddef>
#include <cstdint>

namespace quillet::rijndael {

// true on an x86 CPU with the AES and SSE4.1 instructions. Defined outside this translation unit,
// so that the check itself is compiled for any CPU.
[[nodiscard]] bool HardwareAesAvailable();

// roundKeys: rounds + 1 keys of 16 bytes in block byte order; for decryption the keys of the
// equivalent inverse cipher (the order aesdec expects). Processes blocks whole 16-byte blocks;
// in and out may be the same buffer.
void HardwareEncryptBlocks(const std::uint8_t* roundKeys, int rounds, const std::uint8_t* in,
                           std::uint8_t* out, std::size_t blocks);
void HardwareDecryptBlocks(const std::uint8_t* roundKeys, int rounds, const std::uint8_t* in,
                           std::uint8_t* out, std::size_t blocks);

}  // namespace quillet::rijndael
