#pragma once
// "cannot listen on ADDR:PORT" with the cause a service's administrator can act on: another
// program holds the port, the port needs a privilege, the address is not this machine's.

#include <cstdint>
#include <string>

namespace quillet::platform {
class TcpListener;
}

namespace quillet::service {

// After listener.Listen(address, port) has failed.
[[nodiscard]] std::string CannotListenText(const std::string& address, std::uint16_t port,
                                           const platform::TcpListener& listener);

}  // namespace quillet::service
