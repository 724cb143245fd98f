#include "shared/hmac_md5.h"

#include <algorithm>

namespace quillet {

HmacMd5::HmacMd5(std::span<const std::uint8_t> key) {
    std::array<std::uint8_t, 64> block{};
    if (key.size() > block.size()) {
        Md5 hash;
        hash.Update(key.data(), key.size());
        hash.Final(block.data());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<std::uint8_t, 64> innerPad{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        innerPad[i] = static_cast<std::uint8_t>(block[i] ^ 0x36);
        outerPad_[i] = static_cast<std::uint8_t>(block[i] ^ 0x5C);
    }
    inner_.Update(innerPad.data(), innerPad.size());
    block.fill(0);
    innerPad.fill(0);
}

HmacMd5::~HmacMd5() { outerPad_.fill(0); }

void HmacMd5::Update(std::span<const std::uint8_t> data) { inner_.Update(data.data(), data.size()); }

HmacMd5Tag HmacMd5::Final() {
    HmacMd5Tag innerDigest{};
    inner_.Final(innerDigest.data());
    Md5 outer;
    outer.Update(outerPad_.data(), outerPad_.size());
    outer.Update(innerDigest.data(), innerDigest.size());
    HmacMd5Tag tag{};
    outer.Final(tag.data());
    return tag;
}

bool SameTag(std::span<const std::uint8_t, 16> a, std::span<const std::uint8_t, 16> b) {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
    return difference == 0;
}

}  // namespace quillet
