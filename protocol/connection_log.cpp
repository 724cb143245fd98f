#include "protocol/connection_log.h"

#include "protocol/server_connection.h"
#include "shared/message_table.h"

namespace quillet::protocol {

const std::string& Msg(const ServerConnection& connection, int slot) {
    return connection.context.messages[slot];
}

void LogLine(ServerConnection& connection, LogLevel level, std::string text) {
    if (connection.mainWindow != nullptr) connection.mainWindow->PostLogLine({std::move(text), level});
}

void BalloonErrorOnce(ServerConnection& connection, bool& flag, const std::string& text) {
    if (flag || connection.mainWindow == nullptr) return;
    flag = true;
    connection.mainWindow->PostBalloonError(text);
}

}  // namespace quillet::protocol
