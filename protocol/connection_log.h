#pragma once
// Log lines and once-per-kind error balloons of a connection, through its main window.

#include "protocol/message_sink.h"

#include <string>

namespace quillet::protocol {

class ServerConnection;

// The English or German text of a message-table slot.
[[nodiscard]] const std::string& Msg(const ServerConnection& connection, int slot);
// Posts 42770 when the connection has a main window.
void LogLine(ServerConnection& connection, LogLevel level, std::string text);
// Posts 42775 with text unless flag is set, then sets it.
void BalloonErrorOnce(ServerConnection& connection, bool& flag, const std::string& text);

}  // namespace quillet::protocol
