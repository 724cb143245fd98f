#include "shared/filler_stream.h"

#include "platform/random.h"

#include <array>
#include <cstring>

namespace quillet {
namespace {

constexpr std::size_t kBlock = 16;

void PutCounter(std::uint8_t* out, std::uint64_t high, std::uint64_t low) {
    std::memcpy(out, &high, sizeof high);
    std::memcpy(out + sizeof high, &low, sizeof low);
}

}  // namespace

FillerStream::FillerStream() {
    std::array<std::uint8_t, kBlock> key{};
    platform::FillRandom(key.data(), key.size());
    cipher_.SetKey(key.data(), static_cast<int>(key.size()), static_cast<int>(kBlock));
    key.fill(0);
    platform::FillRandom(&counterHigh_, sizeof counterHigh_);
}

void FillerStream::Fill(std::uint8_t* out, std::size_t count) {
    // The counters are written into out and encrypted in place: one pass over the buffer.
    const std::size_t whole = count / kBlock * kBlock;
    for (std::size_t at = 0; at < whole; at += kBlock) {
        PutCounter(out + at, counterHigh_, counterLow_);
        if (++counterLow_ == 0) ++counterHigh_;
    }
    std::size_t written = 0;
    if (whole > 0) cipher_.EncryptBuffer(out, whole, out, written);
    if (whole == count) return;
    std::array<std::uint8_t, kBlock> last{};
    PutCounter(last.data(), counterHigh_, counterLow_);
    if (++counterLow_ == 0) ++counterHigh_;
    cipher_.EncryptBlock(last.data(), last.data());
    std::memcpy(out + whole, last.data(), count - whole);
}

}  // namespace quillet
