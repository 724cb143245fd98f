// Reply frames from a server: the reply check and every reader of reply data must accept any
// bytes without reading past them.
#include "protocol/frames.h"
#include "protocol/reply_parsers.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so the sanitizer sees any read past the bytes that arrived.
    std::vector<std::uint8_t> bytes(data, data + size);
    std::span<const std::uint8_t> reply(bytes);
    if (!quillet::protocol::ReplyCheck(reply, size)) return 0;
    (void)quillet::protocol::ReplyPair(reply);
    (void)quillet::protocol::ParseLoginReply(reply);
    (void)quillet::protocol::ParseSessionKeyReply(reply);
    (void)quillet::protocol::ParseFileReady(reply, quillet::protocol::ReadyMarker::ClientOnly);
    (void)quillet::protocol::ParseFileReady(reply, quillet::protocol::ReadyMarker::ClientOrRemote);
    (void)quillet::protocol::ParseTemperature(reply);
    (void)quillet::protocol::ParseByteText(reply);
    (void)quillet::protocol::ParseDownloadBlockHeader(reply);
    return 0;
}
