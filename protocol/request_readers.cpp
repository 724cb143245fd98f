#include "protocol/request_readers.h"

#include "protocol/frames.h"
#include "protocol/wire_codes.h"

namespace quillet::protocol {
namespace {

// Bytes of the UTF-8 sequence that starts with lead, and its UTF-16 units; a malformed lead
// counts as one byte, one unit (the decoder of utf.h turns it into U+FFFD the same way).
void SequenceOf(unsigned char lead, std::size_t& bytes, std::size_t& units) {
    if (lead < 0x80) { bytes = 1; units = 1; }
    else if ((lead & 0xE0) == 0xC0) { bytes = 2; units = 1; }
    else if ((lead & 0xF0) == 0xE0) { bytes = 3; units = 1; }
    else if ((lead & 0xF8) == 0xF0) { bytes = 4; units = 2; }
    else { bytes = 1; units = 1; }
}

std::int64_t GetLittle64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

bool IsDigestText(const std::string& text) {
    if (text.size() != kDigestTextLength) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> SplitByUtf16Counts(const std::string& text,
                                                           std::span<const std::uint8_t> counts) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    for (std::uint8_t count : counts) {
        const std::size_t start = pos;
        std::size_t units = 0;
        while (units < count) {
            if (pos >= text.size()) return std::nullopt;
            std::size_t bytes = 0, u = 0;
            SequenceOf(static_cast<unsigned char>(text[pos]), bytes, u);
            if (pos + bytes > text.size() || units + u > count) return std::nullopt;
            pos += bytes;
            units += u;
        }
        pieces.push_back(text.substr(start, pos - start));
    }
    pieces.push_back(text.substr(pos));
    return pieces;
}

std::optional<std::vector<std::string>> ReadCountedTexts(std::span<const std::uint8_t> body,
                                                         std::size_t offset,
                                                         std::size_t countFields) {
    if (offset > body.size() || body.size() - offset < countFields + 1) return std::nullopt;
    const auto counts = body.subspan(offset, countFields);
    const std::size_t t = body[offset + countFields];
    const std::size_t textStart = offset + countFields + 1;
    if (body.size() - textStart < t) return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(body.data() + textStart), t);
    return SplitByUtf16Counts(text, counts);
}

std::optional<LoginRequest> ReadLoginBody(std::span<const std::uint8_t> body) {
    if (body.size() < 3 || body[0] != login::kBodyMarker0 || body[1] != login::kBodyMarker1)
        return std::nullopt;
    auto texts = ReadCountedTexts(body, 3, 4);
    if (!texts) return std::nullopt;
    LoginRequest r;
    r.silent = body[2] == login::kExtraConnection;
    r.userName = (*texts)[0];
    r.password = (*texts)[1];
    r.projectName = (*texts)[2];
    r.clientName = (*texts)[3];
    r.nameHash = (*texts)[4];
    return r;
}

std::optional<PrepareReceiveRequest> ReadPrepareReceiveBody(std::span<const std::uint8_t> body) {
    // Layout: folder count, name count, T, route, 16 key bytes, text.
    if (body.size() < 20) return std::nullopt;
    const std::size_t t = body[2];
    if (body.size() - 20 < t) return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(body.data() + 20), t);
    auto pieces = SplitByUtf16Counts(text, body.first(2));
    if (!pieces || !(*pieces)[2].empty()) return std::nullopt;
    PrepareReceiveRequest r;
    r.file = {(*pieces)[0], (*pieces)[1]};
    r.route = body[3];
    for (std::size_t i = 0; i < 16; ++i) r.fileKey[i] = body[4 + i];
    return r;
}

std::optional<FileRequest> ReadDeleteBody(std::span<const std::uint8_t> body) {
    auto texts = ReadCountedTexts(body, 0, 2);
    if (!texts || !(*texts)[2].empty()) return std::nullopt;
    return FileRequest{(*texts)[0], (*texts)[1]};
}

std::optional<PrepareTransmitRequest> ReadPrepareTransmitBody(std::span<const std::uint8_t> body) {
    // Layout: three counts, T, time, size, text.
    if (body.size() < 20) return std::nullopt;
    const std::size_t t = body[3];
    if (body.size() - 20 < t) return std::nullopt;
    const std::string text(reinterpret_cast<const char*>(body.data() + 20), t);
    auto pieces = SplitByUtf16Counts(text, body.first(3));
    if (!pieces || !(*pieces)[3].empty() || !IsDigestText((*pieces)[2])) return std::nullopt;
    PrepareTransmitRequest r;
    r.file = {(*pieces)[0], (*pieces)[1]};
    r.digest = (*pieces)[2];
    r.time = GetLittle64(body.data() + 4);
    r.size = GetLittle64(body.data() + 12);
    if (r.size < 0) return std::nullopt;
    return r;
}

std::optional<ChangePasswordRequest> ReadChangePasswordBody(std::span<const std::uint8_t> body) {
    auto texts = ReadCountedTexts(body, 0, 4);
    if (!texts || !(*texts)[4].empty()) return std::nullopt;
    return ChangePasswordRequest{(*texts)[0], (*texts)[1], (*texts)[2], (*texts)[3]};
}

}  // namespace quillet::protocol
