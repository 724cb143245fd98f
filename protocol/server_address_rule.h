#pragma once
// Which configured server addresses go through the dynamic address lookup: names under the
// vendor's domain, except "mpool" hosts and the bare domain itself.

#include <optional>
#include <string>

namespace quillet::protocol {

// The vendor domain as the suffix that is looked for: with its leading dot.
[[nodiscard]] std::string DomainSuffix(const std::string& vendorDomain);
// The host label to look up (the part before the first occurrence of the suffix), or nullopt
// when the configured address is used as it is: suffix not found, found at the very start, or
// "mpool" anywhere in the address.
[[nodiscard]] std::optional<std::string> DynamicHostLabel(const std::string& configured,
                                                          const std::string& domainSuffix);

}  // namespace quillet::protocol
