#include "protocol/server_file_commands.h"

#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/message_slots.h"
#include "protocol/sealed_request.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"

#include <algorithm>

namespace quillet::protocol {

bool DeleteServerFile(ServerConnection& c, const std::string& folder, const std::string& name) {
    if (!c.session.connected.load() || !c.session.socket) return false;
    const std::string failure =
        FormatText("%s '%s': '%s\\%s' %s", {Msg(c, slot::kServerFileDeleted), c.identity.projectName, folder,
                                            name, Msg(c, slot::kFailed)});
    auto body = DeleteFileBody(folder, name);
    if (!body || !WriteSealedLongFrame(c, command::kDeleteServerFile, LongFrameByte3::LowByteOfLength, *body,
                                       TrailingZero::Unmasked, Filler::AsBefore)) {
        LogLine(c, LogLevel::Warning, failure);
        return false;
    }
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "DeleteServerFile", .code = command::kDeleteServerFile,
                          .sendCount = kLongFrameSize, .replyCount = 7}, received))
        return false;
    switch (ReplyCode(c, received)) {
        case status::kOk:
            c.reports.Succeeded(ReportKind::ServerFileDeletion);
            LogLine(c, LogLevel::Information,
                    FormatText("%s '%s': %s\\%s",
                               {Msg(c, slot::kServerFileDeleted), c.identity.projectName, folder, name}));
            return true;
        case status::kNoWriteAccess:
            LogLine(c, LogLevel::Warning,
                    FormatText("%s: '%s\\%s' - %s",
                               {Msg(c, slot::kDeletingServerFile), folder, name, Msg(c, slot::kNoWriteAccess)}));
            return true;
        default:
            LogLine(c, LogLevel::Warning, failure);
            ErrorNoticeOnce(c, ReportKind::ServerFileDeletion, failure);
            return false;
    }
}

bool ChangeUserPassword(ServerConnection& c, const std::string& oldPassword,
                        const std::string& newPassword, const std::string& userName,
                        const std::string& projectName, const ProjectLink& project) {
    if (!c.session.connected.load() || !c.session.socket) return false;
    const std::string what = FormatText("%s, %s '%s', %s, %s",
                                        {Msg(c, slot::kChangePassword), Msg(c, slot::kProject),
                                         projectName, Msg(c, slot::kUserName), userName});
    const std::string failure = FormatText("%s %s!", {what, Msg(c, slot::kFailed)});
    auto body = ChangePasswordBody(oldPassword, newPassword, userName, projectName);
    const std::size_t frameLength = body ? WriteSealedShortFrame(c, command::kChangeUserPassword, *body) : 0;
    if (body) std::fill(body->begin(), body->end(), 0);
    if (frameLength == 0) {
        // Texts too long for their single-byte lengths: refused before anything is sent.
        LogLine(c, LogLevel::Warning, failure);
        return false;
    }
    std::size_t received = 0;
    const bool answered =
        ExchangeCommand(c, *c.session.socket,
                        {.name = "ChangeUserPassword", .code = command::kChangeUserPassword,
                         .sendCount = frameLength, .replyCount = 7}, received);
    if (answered && ReplyCode(c, received) == status::kOk) {
        c.reports.Succeeded(ReportKind::PasswordChange);
        LogLine(c, LogLevel::Warning, what);
        if (c.notices != nullptr) {
            c.notices->PostPasswordChanged();
            c.notices->PostStorePassword(project.record);
        }
        return true;
    }
    LogLine(c, LogLevel::Warning, failure);
    ErrorNoticeOnce(c, ReportKind::PasswordChange, failure);
    return false;
}

}  // namespace quillet::protocol
