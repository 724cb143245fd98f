#include "protocol/connect_failure_text.h"

#include "platform/socket.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::protocol {
namespace {

int ReasonSlot(platform::ConnectFailure failure) {
    switch (failure) {
        case platform::ConnectFailure::Refused: return added_slot::kConnectionRefused;
        case platform::ConnectFailure::NoRoute: return added_slot::kNoRouteToHost;
        case platform::ConnectFailure::NameNotFound: return added_slot::kNameNotFound;
        case platform::ConnectFailure::TimedOut: return added_slot::kTimedOut;
        case platform::ConnectFailure::NetworkUnreachable: return added_slot::kNetworkUnreachable;
        case platform::ConnectFailure::Other: break;
    }
    return added_slot::kSystemError;
}

}  // namespace

std::string ConnectFailureText(const MessageTable& messages, const std::string& host, std::uint16_t port,
                               int systemError) {
    const platform::ConnectFailure failure = platform::ClassifyConnectError(systemError);
    std::string reason = messages[ReasonSlot(failure)];
    if (failure == platform::ConnectFailure::Other) reason += " " + std::to_string(systemError);
    return host + " " + messages[added_slot::kPort] + " " + std::to_string(port) + ": " + reason;
}

}  // namespace quillet::protocol
