// The storage server's parsing of what arrives from a peer: the frame, then every body reader
// on the frame's payload (and on the payload as if it had been unsealed).

#include "protocol/request_frames.h"
#include "protocol/request_readers.h"
#include "protocol/setup_messages.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace quillet::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= 4) (void)RequestFrameLength(bytes.first<4>());
    const RequestParse parse = ParseRequestFrame(bytes);
    const std::span<const std::uint8_t> body = parse.error == RequestError::None ? parse.frame.payload : bytes;
    (void)ReadLoginBody(body);
    (void)ReadPrepareReceiveBody(body);
    (void)ReadDeleteBody(body);
    (void)ReadPrepareTransmitBody(body);
    (void)ReadChangePasswordBody(body);
    for (std::size_t fields = 0; fields < 3; ++fields) (void)ReadCountedTexts(body, 0, fields);
    (void)ReadFirstConfigurationBody(body);
    (void)ReadSetupStatusBody(body);
    (void)ReadRemotePasswordBody(body);
    (void)ReadServerVersionBody(body);
    (void)ReadMachineIdentifierBody(body);
    (void)IsUpdateOrderBody(body);
    return 0;
}
