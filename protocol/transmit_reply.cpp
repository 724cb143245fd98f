#include "protocol/transmit_reply.h"

#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/wire_codes.h"

namespace quillet::protocol {

bool TakeTransmitReply(ServerConnection& c, std::size_t received, const std::string& folder,
                       const std::string& name, const std::string& failureText, bool& refused) {
    switch (ReplyCode(c, received)) {
        case status::kOk:
            c.once.filePreparation = false;
            return true;
        case status::kNoDiscSpace:
            refused = true;
            LogLine(c, LogLevel::Error, FormatText("'%s\\%s' - %s", {folder, name, Msg(c, slot::kNotEnoughDiskSpace)}));
            return false;
        case status::kNoWriteAccess:
            refused = true;
            LogLine(c, LogLevel::Warning, FormatText("'%s\\%s' - %s", {folder, name, Msg(c, slot::kNoWriteAccess)}));
            return false;
        default:
            LogLine(c, LogLevel::Warning, failureText);
            ErrorNoticeOnce(c, c.once.filePreparation, failureText);
            return false;
    }
}

}  // namespace quillet::protocol
