#include "protocol/request_bodies.h"

#include "shared/utf.h"

namespace quillet::protocol {
namespace {

constexpr std::size_t kByteMax = 255;

bool PushLength(Body& body, std::size_t n) {
    if (n > kByteMax) return false;
    body.push_back(static_cast<std::uint8_t>(n));
    return true;
}

void PushLittle64(Body& body, std::int64_t v) {
    auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void PushText(Body& body, const std::string& text) { body.insert(body.end(), text.begin(), text.end()); }

}  // namespace

std::optional<Body> PrepareReceiveBody(const std::string& folder, const std::string& name,
                                       std::uint8_t route,
                                       const std::array<std::uint8_t, 16>& fileKey) {
    Body b;
    const std::string text = folder + name;
    if (!PushLength(b, Utf16Length(folder)) || !PushLength(b, Utf16Length(name)) ||
        !PushLength(b, text.size()))
        return std::nullopt;
    b.push_back(route);
    b.insert(b.end(), fileKey.begin(), fileKey.end());
    PushText(b, text);
    return b;
}

std::optional<Body> DeleteFileBody(const std::string& folder, const std::string& name) {
    Body b;
    const std::string text = folder + name;
    if (!PushLength(b, Utf16Length(folder)) || !PushLength(b, Utf16Length(name)) ||
        !PushLength(b, text.size()))
        return std::nullopt;
    PushText(b, text);
    return b;
}

std::optional<Body> PrepareTransmitBody(const std::string& folder, const std::string& name,
                                        const std::string& digest, std::int64_t time,
                                        std::int64_t size) {
    Body b;
    const std::string text = folder + name + digest;
    if (!PushLength(b, Utf16Length(folder)) || !PushLength(b, Utf16Length(name)) ||
        !PushLength(b, Utf16Length(digest)) || !PushLength(b, text.size()))
        return std::nullopt;
    PushLittle64(b, time);
    PushLittle64(b, size);
    PushText(b, text);
    return b;
}

std::optional<Body> ChangePasswordBody(const std::string& oldPassword,
                                       const std::string& newPassword,
                                       const std::string& userName,
                                       const std::string& projectName) {
    return CountedTextBody({oldPassword, newPassword, userName, projectName},
                           {oldPassword, newPassword, userName, projectName});
}

std::optional<Body> CountedTextBody(const std::vector<std::string>& counted,
                                    const std::vector<std::string>& texts) {
    Body b;
    std::string text;
    for (const auto& t : texts) text += t;
    for (const auto& t : counted)
        if (!PushLength(b, Utf16Length(t))) return std::nullopt;
    if (!PushLength(b, text.size())) return std::nullopt;
    PushText(b, text);
    return b;
}

}  // namespace quillet::protocol
