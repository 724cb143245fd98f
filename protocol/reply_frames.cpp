#include "protocol/reply_frames.h"

#include "protocol/frames.h"

#include <cstring>

namespace quillet::protocol {

std::size_t BuildReplyFrame(std::uint8_t code, std::span<const std::uint8_t> data,
                            std::span<std::uint8_t> out) {
    if (data.size() > kShortDataMax || out.size() < data.size() + 5) return 0;
    out[0] = kReplyMagic0;
    out[1] = kReplyMagic1;
    out[2] = code;
    out[3] = static_cast<std::uint8_t>(data.size());
    if (!data.empty()) std::memmove(out.data() + 4, data.data(), data.size());
    out[4 + data.size()] = FrameChecksum(out.first(4 + data.size()));
    return data.size() + 5;
}

std::array<std::uint8_t, 7> StatusReply(std::uint8_t code, std::uint8_t first,
                                        std::uint8_t second) {
    std::array<std::uint8_t, 7> r{kReplyMagic0, kReplyMagic1, code, 2, first, second, 0};
    r[6] = FrameChecksum(std::span<const std::uint8_t>(r.data(), 6));
    return r;
}

}  // namespace quillet::protocol
