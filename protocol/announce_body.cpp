#include "protocol/announce_body.h"

#include "shared/utf.h"

#include <cstring>

namespace quillet::protocol {
namespace {

constexpr std::size_t kTextOffset = 37;
constexpr std::size_t kDigestLength = 32;

bool PushLength(Body& b, std::size_t n) {
    if (n > 255) return false;
    b.push_back(static_cast<std::uint8_t>(n));
    return true;
}

void PushLittle64(Body& b, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::int64_t GetLittle64(const std::uint8_t* p) {
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    return static_cast<std::int64_t>(u);
}

bool IsDigest(const std::string& s) {
    if (s.size() != kDigestLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::optional<Body> AnnounceTransmitBody(const AnnounceRequest& r) {
    Body b;
    const std::string text = r.file.folder + r.file.name + r.packageName + r.digest;
    if (!PushLength(b, Utf16Length(r.file.folder)) || !PushLength(b, Utf16Length(r.file.name)) ||
        !PushLength(b, Utf16Length(r.digest)) || !PushLength(b, text.size()) ||
        !PushLength(b, Utf16Length(r.packageName)))
        return std::nullopt;
    PushLittle64(b, r.time);
    PushLittle64(b, r.size);
    b.insert(b.end(), r.fileKey.begin(), r.fileKey.end());
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

std::optional<AnnounceRequest> ReadAnnounceTransmitBody(std::span<const std::uint8_t> body) {
    if (body.size() < kTextOffset) return std::nullopt;
    const std::size_t t = body[3];
    if (body.size() - kTextOffset < t) return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(body.data() + kTextOffset), t);
    // The text runs folder, name, package name, digest: the digest is what is left.
    const std::array<std::uint8_t, 3> counts = {body[0], body[1], body[4]};
    auto pieces = SplitByUtf16Counts(text, counts);
    if (!pieces || body[2] != kDigestLength || !IsDigest((*pieces)[3])) return std::nullopt;
    AnnounceRequest r;
    r.file = {(*pieces)[0], (*pieces)[1]};
    r.packageName = (*pieces)[2];
    r.digest = (*pieces)[3];
    r.time = GetLittle64(body.data() + 5);
    r.size = GetLittle64(body.data() + 13);
    std::memcpy(r.fileKey.data(), body.data() + 21, 16);
    if (r.size < 0) return std::nullopt;
    return r;
}

}  // namespace quillet::protocol
