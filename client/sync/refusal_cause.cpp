#include "client/sync/refusal_cause.h"

#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "shared/message_table.h"

namespace quillet::sync {

std::string RefusalCause(const protocol::ServerConnection& connection, const MessageTable& messages,
                         const std::string& projectName) {
    int reason = 0;
    if (connection.reports.BackupRefused()) reason = protocol::slot::kBackupRunning;
    else if (connection.reports.LoginRefusedBusy()) reason = protocol::slot::kLoginRefusedBusy;
    else if (connection.reports.LoginRefusedNoMoreClients()) reason = protocol::slot::kLoginRefusedNoMoreClients;
    // The relay did not bring the server: what the relay layer found is the cause.
    if (reason == 0 && !connection.reports.RelayFailure().empty())
        return protocol::FormatText("%s '%s': %s", {messages[protocol::slot::kProject], projectName,
                                                    connection.reports.RelayFailure()});
    if (reason == 0) return {};
    return protocol::FormatText("%s '%s': %s", {messages[protocol::slot::kProject], projectName, messages[reason]});
}

}  // namespace quillet::sync
