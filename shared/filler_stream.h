#pragma once
// FillerStream: bytes without meaning for the unused parts of data blocks, from AES-128 in
// counter mode under a key drawn from the OS random source when the stream is made. As
// unpredictable as the OS source to anyone without the key, and costs a few cycles per byte
// instead of a system call per block. Not for key material or masks: those still come from
// platform::FillRandom.
//
// One object belongs to one thread at a time.

#include "shared/rijndael.h"

#include <cstddef>
#include <cstdint>

namespace quillet {

class FillerStream {
public:
    FillerStream();
    FillerStream(const FillerStream&) = delete;
    FillerStream& operator=(const FillerStream&) = delete;

    // Writes count bytes of the stream to out.
    void Fill(std::uint8_t* out, std::size_t count);

private:
    CRijndael cipher_;
    std::uint64_t counterHigh_ = 0;  // a random start, so two streams never share a counter
    std::uint64_t counterLow_ = 0;
};

}  // namespace quillet
