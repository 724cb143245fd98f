#include "protocol/relay_failure_text.h"

#include "protocol/connect_failure_text.h"
#include "protocol/message_slots.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::protocol {

std::string RelayUnreachableText(const MessageTable& messages, const std::string& host, std::uint16_t port,
                                 int systemError) {
    return messages[added_slot::kRelayNotReachableAt] + " " + ConnectFailureText(messages, host, port, systemError);
}

std::string RelayAnswerText(const MessageTable& messages, const std::string& host, std::uint16_t port,
                            RelayAnswer answer, int waitedMs) {
    std::string what;
    switch (answer) {
        case RelayAnswer::Accepted: return {};
        case RelayAnswer::Closed: what = messages[added_slot::kRelayClosedIntroduction]; break;
        case RelayAnswer::NoAnswer:
            // Whole seconds, rounded up: a wait of 500 ms is not "0 s".
            what = messages[added_slot::kRelayNoAnswerWithin] + " " + std::to_string((waitedMs + 999) / 1000) + " s";
            break;
        case RelayAnswer::Other: what = messages[added_slot::kRelayAnswerNotAcceptance]; break;
        case RelayAnswer::NotSent: return messages[slot::kUnableToSendMachineIdentifier];
    }
    return messages[added_slot::kRelayServiceAt] + " " + host + " " + messages[added_slot::kPort] + " " +
           std::to_string(port) + ": " + what;
}

}  // namespace quillet::protocol
