#include "protocol/change_frames.h"

#include "protocol/batch_frames.h"
#include "protocol/frame_fields.h"

#include <algorithm>

namespace quillet::protocol::changes {
namespace {

static_assert(kChangeBodyMax == 4 + 4 * (2 + batch::kTextMax) + kDigestLength);

class Writer {
public:
    Writer& Index(std::uint32_t index) {
        fields::PutBig(index, 4, out_);
        return *this;
    }
    Writer& Text(const std::string& text) {
        if (text.empty() || text.size() > batch::kTextMax) ok_ = false;
        fields::PutText(text, out_);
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

// The shared reader, with the two fields of these bodies: an index and a digest.
class Reader : public fields::Reader {
public:
    using fields::Reader::Reader;
    std::uint32_t Index() { return static_cast<std::uint32_t>(Big(4)); }
    std::string Digest() {
        std::string digest = Bytes(kDigestLength);
        if (!IsDigestText(digest)) spoiled_ = true;
        return digest;
    }
    [[nodiscard]] bool Done() const { return !spoiled_ && fields::Reader::Done(); }

private:
    bool spoiled_ = false;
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
