// The control socket's frames: a request as the running client reads it from a peer, a reply as
// `QuilletClient --status` reads it from the client.

#include "client/control/control_message.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::control;
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = ParseRequest(bytes)) {
        // What reads was sent as it reads: encoding it gives the very bytes.
        const auto again = EncodeRequest(*request);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    }
    if (size >= kRequestHeaderSize) (void)RequestArgumentLength(bytes.first(kRequestHeaderSize));
    if (const auto reply = ParseReply(bytes)) {
        if (ParseReply(EncodeReply(*reply)) != reply) __builtin_trap();
    }
    if (size >= kReplyHeaderSize) (void)ReplyTextLength(bytes.first(kReplyHeaderSize));
    return 0;
}
