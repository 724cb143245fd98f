#pragma once
// The operating system's random source, for keys, masks and filler.

#include <cstddef>
#include <cstdint>

namespace quillet::platform {

// Fills the buffer from the OS random source. Aborts the process if the source fails: key
// material must never silently come from anything weaker.
void FillRandom(void* buffer, std::size_t count);
[[nodiscard]] std::uint8_t RandomByte();

}  // namespace quillet::platform
