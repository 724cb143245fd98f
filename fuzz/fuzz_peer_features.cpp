// What a peer or a stored file says about features: the session-key filler, the external-address
// reply with its answer, and the text form of a server generation.
#include "protocol/peer_features.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::span<const std::uint8_t> all(bytes);
    const quillet::protocol::SessionKeyBytes key{0x4B, 0x65, 0x79};
    (void)quillet::protocol::ReadFeatureFiller(all);
    for (std::uint32_t announced : {0u, 1u, 0xFFFFFFFFu}) (void)quillet::protocol::ReadExternalIpData(all, announced, key);
    // The same bytes with the tag they would need, so that the reading past the tag is reached too.
    if (size >= quillet::protocol::kAnswerTagLength) {
        std::vector<std::uint8_t> tagged = bytes;
        const std::size_t at = size - quillet::protocol::kAnswerTagLength;
        const auto tag = quillet::protocol::AnswerTag(key, 0xFFFFFFFFu, all.first(at));
        std::copy(tag.begin(), tag.end(), tagged.begin() + static_cast<std::ptrdiff_t>(at));
        (void)quillet::protocol::ReadExternalIpData(tagged, 0xFFFFFFFFu, key);
    }
    (void)quillet::protocol::ParseGenerationText(std::string_view(reinterpret_cast<const char*>(bytes.data()), size));
    return 0;
}
