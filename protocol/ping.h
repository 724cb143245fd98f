#pragma once
// "Ping Server" of the tray menu: a throw-away connection that sends the ping frame, with one
// more try after an address refresh. Blocks its caller for at most two connects and two waits.

#include "protocol/protocol_context.h"

#include <string>

namespace quillet::protocol {

class ConnectRoute;
class NoticeSink;

struct PingResult {
    bool ok = false;
    std::string boxText;  // "Ping Server success" / "... failed", for the caller's message box
};

[[nodiscard]] PingResult PingServer(ProtocolContext context, NoticeSink* notices,
                                    ConnectRoute* route);

}  // namespace quillet::protocol
