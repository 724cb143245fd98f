#pragma once
// A zstd frame written by hand, with whatever window it is told to declare: our encoder never
// makes one with a window larger than it needs, a hostile peer does. The content is RLE blocks
// of one byte value, so a frame of many MiB costs a few bytes per block on the wire.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet::test {

// A frame of size bytes of value, declaring a window of 2^windowLog bytes (10 to 41) and no
// content size, so a decoder has to provide for the whole window.
inline std::vector<std::uint8_t> RleZstdFrame(int windowLog, std::size_t size, std::uint8_t value) {
    std::vector<std::uint8_t> out = {0x28, 0xB5, 0x2F, 0xFD};  // magic, little-endian
    out.push_back(0x00);  // frame header descriptor: no content size, not single-segment, no checksum
    out.push_back(static_cast<std::uint8_t>((windowLog - 10) << 3));  // window descriptor, mantissa 0
    const std::size_t window = std::size_t{1} << windowLog;
    const std::size_t blockMax = std::min<std::size_t>(128 * 1024, window);
    std::size_t left = size;
    do {
        const std::size_t block = std::min(blockMax, left);
        left -= block;
        const std::uint32_t header = static_cast<std::uint32_t>(block << 3) | (1u << 1) | (left == 0 ? 1u : 0u);
        out.push_back(static_cast<std::uint8_t>(header));
        out.push_back(static_cast<std::uint8_t>(header >> 8));
        out.push_back(static_cast<std::uint8_t>(header >> 16));
        out.push_back(value);
    } while (left > 0);
    return out;
}

}  // namespace quillet::test
