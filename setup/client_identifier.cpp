#include "setup/client_identifier.h"

#include "platform/environment.h"
#include "platform/random.h"

namespace quillet::setup {

std::string MakeClientIdentifier() {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    while (id.size() < 64) {
        const std::uint8_t b = platform::RandomByte();
        if (b == 0) continue;
        id += kHex[b >> 4];
        id += kHex[b & 0x0F];
    }
    return id;
}

std::string ClientNameOfThisMachine() {
    std::string name = platform::HostName();
    return name.empty() ? "Client without name" : name;
}

}  // namespace quillet::setup
