// The vendor's discovery list: any text gives nothing or at most three entries with real ports
// and addresses, never reading outside the text.
#include "setup/discovery_list.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const auto list = quillet::setup::ParseDiscoveryList(body, "0123456789abcdef0123456789abcdef");
    if (!list) return 0;
    if (list->servers.size() > quillet::setup::kDiscoveryEntriesRead) __builtin_trap();
    for (const auto& s : list->servers)
        if (s.port == 0 || s.address.empty() || s.address.size() > body.size()) __builtin_trap();
    return 0;
}
