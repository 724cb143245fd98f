#include "services/common/listen_failure.h"

#include "platform/socket.h"
#include "platform/system_error.h"

namespace quillet::service {

std::string CannotListenText(const std::string& address, std::uint16_t port, const platform::TcpListener& listener) {
    using Failure = platform::TcpListener::Failure;
    std::string cause;
    switch (listener.LastFailure()) {
        case Failure::InUse: cause = "the port is in use (another program, or this service running already)"; break;
        case Failure::NoPermission:
            cause = "permission denied (a port below 1024 needs the right to bind it, CAP_NET_BIND_SERVICE)";
            break;
        case Failure::AddressNotHere: cause = "the address is not one of this machine's"; break;
        case Failure::NotAnAddress: cause = "'" + address + "' is not an IPv4 address"; break;
        case Failure::None:
        case Failure::Other: cause = platform::SystemErrorText(listener.LastSystemError()); break;
    }
    return "cannot listen on " + address + ":" + std::to_string(port) + ": " + cause;
}

}  // namespace quillet::service
