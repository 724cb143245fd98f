#pragma once
// HMAC over MD5 (RFC 2104): a 16-byte tag that only a holder of the key can make. Its strength
// rests on MD5's compression function acting as a keyed pseudo-random function, not on MD5's
// (broken) collision resistance.

#include "shared/md5.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillet {

using HmacMd5Tag = std::array<std::uint8_t, 16>;

class HmacMd5 {
public:
    // A key longer than 64 bytes is hashed first, as the construction prescribes.
    explicit HmacMd5(std::span<const std::uint8_t> key);
    ~HmacMd5();  // clears the key's pads
    HmacMd5(const HmacMd5&) = delete;
    HmacMd5& operator=(const HmacMd5&) = delete;

    void Update(std::span<const std::uint8_t> data);
    // The tag of everything fed; the object is used up.
    [[nodiscard]] HmacMd5Tag Final();

private:
    Md5 inner_;
    std::array<std::uint8_t, 64> outerPad_{};
};

// Compares two tags in time that does not depend on where they differ.
[[nodiscard]] bool SameTag(std::span<const std::uint8_t, 16> a, std::span<const std::uint8_t, 16> b);

}  // namespace quillet
