// What a peer or a stored file says about features: the session-key filler, the external-address
// reply with its answer, and the text form of a server generation.
#include "protocol/peer_features.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::span<const std::uint8_t> all(bytes);
    (void)quillet::protocol::ReadFeatureFiller(all);
    for (std::uint32_t announced : {0u, 1u, 0xFFFFFFFFu}) (void)quillet::protocol::ReadExternalIpData(all, announced);
    (void)quillet::protocol::ParseGenerationText(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
    return 0;
}
