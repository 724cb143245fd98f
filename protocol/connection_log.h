#pragma once
// Log lines and once-per-kind error notices of a connection, through its notice sink.

#include "protocol/notice_sink.h"
#include "protocol/once_reports.h"

#include <string>

namespace quillet::protocol {

class ServerConnection;

// The English or German text of a message-table slot.
[[nodiscard]] const std::string& Msg(const ServerConnection& connection, int slot);
// Posts the line when the connection has a notice sink.
void LogLine(ServerConnection& connection, LogLevel level, std::string text);
// line, followed by "(no space left on the file system ...)" when noSpace: a write of this
// computer's that failed for a full disc says so (the line names the file, so the file system).
[[nodiscard]] std::string NoSpaceNamed(const ServerConnection& connection, std::string line, bool noSpace);
// Posts an error notice with text when it is the first failure of kind since its last success
// (OnceReports::Failed). Without a notice sink nothing is posted or recorded.
void ErrorNoticeOnce(ServerConnection& connection, ReportKind kind, const std::string& text);

}  // namespace quillet::protocol
