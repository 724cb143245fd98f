#pragma once
// The fields of the framed bodies of our own protocol extensions (batches, changes, the trash
// look): big-endian numbers and texts with a 2-byte length, written and read front to back. Any
// read past the end or a text out of bounds spoils the whole reader, so a reader checks Done()
// once at the end.

#include "protocol/batch_frames.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::fields {

inline void PutBig(std::uint64_t value, int bytes, std::vector<std::uint8_t>& out) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length in 2 bytes, then the bytes; the caller has checked the length.
inline void PutText(const std::string& text, std::vector<std::uint8_t>& out) {
    PutBig(text.size(), 2, out);
    out.insert(out.end(), text.begin(), text.end());
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Big(std::size_t count) {
        if (!Has(count)) return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes_[at_ + i];
        at_ += count;
        return value;
    }
    std::int64_t NonNegative64() {
        const std::uint64_t v = Big(8);
        if (v > static_cast<std::uint64_t>(INT64_MAX)) ok_ = false;
        return ok_ ? static_cast<std::int64_t>(v) : 0;
    }
    // A text of least to batch::kTextMax bytes.
    std::string Text(std::size_t least = 1) {
        const auto length = static_cast<std::size_t>(Big(2));
        if (!ok_ || length < least || length > batch::kTextMax || !Has(length)) {
            ok_ = false;
            return {};
        }
        return Take(length);
    }
    // count bytes as they stand.
    std::string Bytes(std::size_t count) { return Has(count) ? Take(count) : std::string(); }
    [[nodiscard]] bool Done() const { return ok_ && at_ == bytes_.size(); }

private:
    bool Has(std::size_t count) {
        if (!ok_ || bytes_.size() - at_ < count) ok_ = false;
        return ok_;
    }
    std::string Take(std::size_t count) {
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return text;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace quillet::protocol::fields
