#include "protocol/connection_log.h"

#include "protocol/server_connection.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::protocol {

const std::string& Msg(const ServerConnection& connection, int slot) {
    return connection.context.messages[slot];
}

void LogLine(ServerConnection& connection, LogLevel level, std::string text) {
    if (connection.notices != nullptr) connection.notices->PostLogLine({std::move(text), level});
}

std::string NoSpaceNamed(const ServerConnection& connection, std::string line, bool noSpace) {
    if (noSpace) line += " (" + Msg(connection, added_slot::kLocalDiscFull) + ")";
    return line;
}

void ErrorNoticeOnce(ServerConnection& connection, ReportKind kind, const std::string& text) {
    if (connection.notices == nullptr) return;
    if (connection.reports.Failed(kind)) connection.notices->PostErrorNotice(text);
}

}  // namespace quillet::protocol
