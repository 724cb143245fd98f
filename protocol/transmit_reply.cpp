#include "protocol/transmit_reply.h"

#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/wire_codes.h"
#include "shared/added_slots.h"

namespace quillet::protocol {

bool TakeTransmitReply(ServerConnection& c, std::size_t received, const std::string& folder,
                       const std::string& name, const std::string& failureText, TransmitRefusal& refusal) {
    switch (ReplyCode(c, received)) {
        case status::kOk:
            c.reports.Succeeded(ReportKind::FilePreparation);
            return true;
        case status::kNoDiscSpace:
            refusal = TransmitRefusal::NoDiscSpace;
            LogRefusal(c, folder, name, refusal);
            return false;
        case status::kNoWriteAccess:
            refusal = TransmitRefusal::NoWriteAccess;
            LogRefusal(c, folder, name, refusal);
            return false;
        default:
            LogLine(c, LogLevel::Warning, failureText);
            ErrorNoticeOnce(c, ReportKind::FilePreparation, failureText);
            return false;
    }
}

void LogRefusal(ServerConnection& c, const std::string& folder, const std::string& name, TransmitRefusal refusal) {
    switch (refusal) {
        case TransmitRefusal::NoDiscSpace:
            // "Not enough disk space" alone does not say whose disc: here it is the server's.
            LogLine(c, LogLevel::Error,
                    FormatText("'%s\\%s' - %s: %s", {folder, name, Msg(c, slot::kNotEnoughDiskSpace),
                                                     Msg(c, added_slot::kServerDiscFull)}));
            return;
        case TransmitRefusal::NoWriteAccess:
            LogLine(c, LogLevel::Warning, FormatText("'%s\\%s' - %s", {folder, name, Msg(c, slot::kNoWriteAccess)}));
            return;
        case TransmitRefusal::None:
            return;
    }
}

}  // namespace quillet::protocol
