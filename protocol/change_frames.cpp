#include "protocol/change_frames.h"

#include "protocol/batch_frames.h"

#include <algorithm>

namespace quillet::protocol::changes {
namespace {

static_assert(kChangeBodyMax == 4 + 4 * (2 + batch::kTextMax) + kDigestLength);

class Writer {
public:
    Writer& Index(std::uint32_t index) {
        for (int i = 3; i >= 0; --i) out_.push_back(static_cast<std::uint8_t>(index >> (8 * i)));
        return *this;
    }
    Writer& Text(const std::string& text) {
        if (text.empty() || text.size() > batch::kTextMax) ok_ = false;
        out_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
        out_.push_back(static_cast<std::uint8_t>(text.size()));
        out_.insert(out_.end(), text.begin(), text.end());
        return *this;
    }
    Writer& Digest(const std::string& digest) {
        if (!IsDigestText(digest)) ok_ = false;
        out_.insert(out_.end(), digest.begin(), digest.end());
        return *this;
    }
    std::vector<std::uint8_t> Take() { return ok_ ? std::move(out_) : std::vector<std::uint8_t>{}; }

private:
    std::vector<std::uint8_t> out_;
    bool ok_ = true;
};

// Reads fields front to back; any read past the end or a field out of bounds spoils it.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t Index() {
        if (!Has(4)) return 0;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | bytes_[at_ + i];
        at_ += 4;
        return v;
    }
    std::string Text() {
        if (!Has(2)) return {};
        const std::size_t length = static_cast<std::size_t>(bytes_[at_]) << 8 | bytes_[at_ + 1];
        at_ += 2;
        if (length == 0 || length > batch::kTextMax || !Has(length)) {
            ok_ = false;
            return {};
        }
        return Take(length);
    }
    std::string Digest() {
        if (!Has(kDigestLength)) return {};
        std::string digest = Take(kDigestLength);
        if (!IsDigestText(digest)) ok_ = false;
        return digest;
    }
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

}  // namespace

bool IsDigestText(const std::string& text) {
    return text.size() == kDigestLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::uint8_t> WriteDeleteFile(const DeleteFile& d) {
    return Writer().Index(d.index).Text(d.folder).Text(d.name).Take();
}

std::vector<std::uint8_t> WriteMoveFile(const MoveFile& m) {
    return Writer().Index(m.index).Text(m.folder).Text(m.name).Text(m.toFolder).Text(m.toName).Digest(m.digest).Take();
}

std::vector<std::uint8_t> WriteSameFile(const SameFile& s) {
    return Writer().Index(s.index).Text(s.folder).Text(s.name).Digest(s.digest).Take();
}

std::optional<DeleteFile> ReadDeleteFile(std::span<const std::uint8_t> body) {
    Reader r(body);
    DeleteFile d;
    d.index = r.Index();
    d.folder = r.Text();
    d.name = r.Text();
    if (!r.Done()) return std::nullopt;
    return d;
}

std::optional<MoveFile> ReadMoveFile(std::span<const std::uint8_t> body) {
    Reader r(body);
    MoveFile m;
    m.index = r.Index();
    m.folder = r.Text();
    m.name = r.Text();
    m.toFolder = r.Text();
    m.toName = r.Text();
    m.digest = r.Digest();
    if (!r.Done()) return std::nullopt;
    return m;
}

std::optional<SameFile> ReadSameFile(std::span<const std::uint8_t> body) {
    Reader r(body);
    SameFile s;
    s.index = r.Index();
    s.folder = r.Text();
    s.name = r.Text();
    s.digest = r.Digest();
    if (!r.Done()) return std::nullopt;
    return s;
}

}  // namespace quillet::protocol::changes
