#pragma once
// The request addresses of the vendor web service and the relay directory. Base addresses come
// from the site settings; query values are percent-encoded.

#include <string>

namespace quillet::protocol {

[[nodiscard]] std::string DynamicLookupUrl(const std::string& webService, const std::string& hostLabel);
[[nodiscard]] std::string RelayAddressUrl(const std::string& relayDirectory, const std::string& identifier);
[[nodiscard]] std::string RelayPortUrl(const std::string& relayDirectory, const std::string& identifier);
[[nodiscard]] std::string ExchangeUploadUrl(const std::string& webService, const std::string& identifier);
// exchangeName E without ".zip.enc".
[[nodiscard]] std::string ExchangeFileUrl(const std::string& webService, const std::string& identifier,
                                          const std::string& exchangeName);
[[nodiscard]] std::string ExchangeDeleteUrl(const std::string& webService, const std::string& identifier,
                                            const std::string& exchangeName);

}  // namespace quillet::protocol
