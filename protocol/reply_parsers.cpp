#include "protocol/reply_parsers.h"

#include "protocol/wire_codes.h"

#include <algorithm>

namespace quillet::protocol {
namespace {

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::optional<LoginAnswer> ParseLoginReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < 40 || reply[3] != 35 || reply[4] != login::kAnswerMarker) return std::nullopt;
    LoginAnswer a;
    a.status = reply[5];
    a.serverHash = Latin1ToUtf8(reply.subspan(6, 32));
    a.serverClass = reply[38];
    return a;
}

std::optional<std::array<std::uint8_t, 16>> ParseSessionKeyReply(
    std::span<const std::uint8_t> reply) {
    if (reply.size() < 20 || reply[3] != 16) return std::nullopt;
    std::array<std::uint8_t, 16> y{};
    std::copy_n(reply.begin() + 4, 16, y.begin());
    return y;
}

std::optional<FileReadyInfo> ParseFileReady(std::span<const std::uint8_t> reply,
                                            ReadyMarker marker) {
    if (reply.size() < 4) return std::nullopt;
    const int n = static_cast<std::int8_t>(reply[3]);
    if (n < 34 || reply.size() < 4u + static_cast<std::size_t>(n)) return std::nullopt;
    const auto data = reply.subspan(4, static_cast<std::size_t>(n));
    const bool ready = data[0] == ready::kFileOffered ||
                       (marker == ReadyMarker::ClientOrRemote && data[0] == ready::kRemoteFileOffered);
    if (!ready) return std::nullopt;
    const std::size_t k = data[33];
    if (34 + k > data.size()) return std::nullopt;
    FileReadyInfo info;
    info.digest.assign(reinterpret_cast<const char*>(data.data() + 1), 32);
    info.exchangeName = Latin1ToUtf8(data.subspan(34, k));
    return info;
}

std::optional<int> ParseTemperature(std::span<const std::uint8_t> reply) {
    if (reply.size() < 6 || reply[3] != 1) return std::nullopt;
    return static_cast<int>(static_cast<std::int8_t>(reply[4]));
}

std::string ParseByteText(std::span<const std::uint8_t> reply) {
    if (reply.size() < 4) return "";
    const std::size_t n = reply[3];
    if (reply.size() < 4 + n) return "";
    return Latin1ToUtf8(reply.subspan(4, n));
}

}  // namespace quillet::protocol
