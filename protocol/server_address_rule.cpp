#include "protocol/server_address_rule.h"

namespace quillet::protocol {

std::string DomainSuffix(const std::string& vendorDomain) {
    if (vendorDomain.empty() || vendorDomain.front() == '.') return vendorDomain;
    return "." + vendorDomain;
}

std::optional<std::string> DynamicHostLabel(const std::string& configured,
                                            const std::string& domainSuffix) {
    if (domainSuffix.empty()) return std::nullopt;
    const auto at = configured.find(domainSuffix);
    if (at == std::string::npos || at == 0) return std::nullopt;
    if (configured.find("mpool") != std::string::npos) return std::nullopt;
    return configured.substr(0, at);
}

}  // namespace quillet::protocol
