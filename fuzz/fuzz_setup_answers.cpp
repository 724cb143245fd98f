// What a server or the vendor service answers the setup: the opened bodies of the setup
// replies, the e-mail answer and the published version. No reader may read past its bytes, and
// what they accept keeps its rules.
#include "protocol/setup_messages.h"
#include "setup/vendor_lookups.h"
#include "shared/version_number.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet::protocol;
    const std::span<const std::uint8_t> body(data, size);
    if (auto password = ReadRemotePasswordBody(body); password && password->size() > 127) __builtin_trap();
    (void)ReadServerVersionBody(body);
    if (auto id = ReadMachineIdentifierBody(body); id && id->size() != 32) __builtin_trap();
    if (auto status = ReadSetupStatusBody(body)) {
        std::size_t total = 0;
        for (const auto& t : status->texts) total += t.size();
        if (total > size) __builtin_trap();
    }
    static constexpr std::array<std::uint8_t, kDiscoveryKeyUsed> kKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    if (auto key = UnmaskGlobalKey(body, kKey); key && key->size() + 1 != size) __builtin_trap();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (quillet::setup::IsPlausibleEmail(text) && (text.size() > 127 || text.find(' ') != std::string::npos))
        __builtin_trap();
    if (auto v = quillet::PublishedVersionNumber(text); v && *v < 0) __builtin_trap();
    return 0;
}
