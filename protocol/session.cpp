#include "protocol/session.h"

#include "platform/random.h"
#include "protocol/connect_failure_text.h"
#include "protocol/connect_to_server.h"
#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/reply_parsers.h"
#include "protocol/sealing.h"
#include "protocol/server_connection.h"
#include "protocol/session_key.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/utf.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol {
namespace {

void CloseSessionSocket(ServerConnection& c, const ProjectLink& project, SessionRole role) {
    if (c.session.socket) c.session.socket->Close();
    if (role == SessionRole::Main) project.ClearActive();
    c.session.connected.store(false);
}

void PostRecreate(ServerConnection& c, const ProjectLink& project, SessionRole role) {
    if (role == SessionRole::Main && c.notices != nullptr)
        c.notices->PostRecreateSocket(project.record);
}

std::string ProjectFailure(ServerConnection& c, int what) {
    return FormatText("%s: %s '%s'", {Msg(c, what), Msg(c, slot::kProject), c.identity.projectName});
}

// The common end of OpenSession after a failed connect or session key: report once, have the
// socket made anew and look the server's address up again.
bool FailEarly(ServerConnection& c, const ProjectLink& project, SessionRole role, const std::string& text) {
    // After a backup refusal there is no failure text; an empty notice would say nothing.
    if (role == SessionRole::Main && !text.empty()) ErrorNoticeOnce(c, ReportKind::Login, text);
    PostRecreate(c, project, role);
    RefreshServerAddress(c);
    return false;
}

}  // namespace

bool OpenSession(ServerConnection& c, const SessionTexts& texts, const ProjectLink& project, SessionRole role,
                 std::string& serverHash) {
    c.identity.Assign(texts);
    c.reports.SetBackupRefused(false);
    if (!c.identity.Complete()) {
        // Nothing is sent, but the user still learns why the cycle did not run.
        if (role == SessionRole::Main)
            LogLine(c, LogLevel::Error,
                    FormatText("%s '%s': %s", {Msg(c, slot::kProject), c.identity.projectName,
                                               Msg(c, added_slot::kSessionSettingsMissing)}));
        return false;
    }

    if (!c.session.socket || !ConnectToServer(c, *c.session.socket, project, role)) {
        std::string text = ProjectFailure(c, slot::kUnableToConnect);
        // Through the relay, the relay layer knows what failed.
        if (c.context.shared.relayActive.load()) {
            if (!c.reports.RelayFailure().empty()) text += " (" + c.reports.RelayFailure() + ")";
        } else if (c.session.socket) {
            text += " (" + ConnectFailureText(c.context.messages, c.context.shared.ServerAddress(),
                                              c.context.shared.serverPort.load(), c.session.socket->LastError()) + ")";
        }
        if (role == SessionRole::Main) LogLine(c, LogLevel::Warning, text);
        CloseSessionSocket(c, project, role);
        return FailEarly(c, project, role, text);
    }
    c.session.connected.store(true);
    if (!GetSessionKey(c, role)) {
        std::string text;
        if (!c.reports.BackupRefused()) {
            text = ProjectFailure(c, slot::kUnableToGetSessionKey);
            LogLine(c, LogLevel::Warning, text);
        }
        CloseSessionSocket(c, project, role);
        return FailEarly(c, project, role, text);
    }
    c.reports.SetLoginRefusal(LoginRefusal::None);
    if (Login(c, serverHash, role)) {
        c.context.shared.SetExternalAddress("");
        (void)GetExternalIP(c);
        c.session.loggedIn.store(true);
        return true;
    }
    if (!(c.reports.LoginRefused() || role == SessionRole::Extra ||
          c.notices == nullptr)) {
        // The server rightly does not say which of the three it refused.
        std::string text = ProjectFailure(c, slot::kNetworkUnableToLogin) + " (" + Msg(c, added_slot::kLoginHint) + ")";
        LogLine(c, LogLevel::Warning, text);
        ErrorNoticeOnce(c, ReportKind::Login, text);
    }
    CloseSessionSocket(c, project, role);
    PostRecreate(c, project, role);
    const Timing& t = c.context.timing;
    const int steps = platform::RandomByte() % 11;
    c.context.shared.shutdown.WaitFor(t.loginBackoffBaseMs + steps * t.loginBackoffStepMs);
    RefreshServerAddress(c);
    return false;
}

bool GetSessionKey(ServerConnection& c, SessionRole role) {
    c.reports.SetBackupRefused(false);
    c.session.BeginSessionKey();
    if (!c.session.connected.load() || !c.session.socket) return false;
    SessionState& s = c.session;
    const SessionKeyRequest request =
        WriteSessionKeyRequest(s.cipher, c.context.site.sessionKeyPrefix, s.globalKey, s.transmit, s.announceFeatures);
    s.sessionAnnounced = s.announceFeatures;
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "GetSessionKey", .code = command::kGetSessionKey,
                          .sendCount = request.frameLength, .replyCount = 21}, received))
        return false;
    auto y = ParseSessionKeyReply(std::span<const std::uint8_t>(c.session.receive.data(), received));
    if (!y) {
        LogLine(c, LogLevel::Warning, Msg(c, slot::kNetworkFailedSessionKey));
        return false;
    }
    if (std::all_of(y->begin(), y->end(), [](std::uint8_t b) { return b == 0; })) {
        c.reports.SetBackupRefused(true);
        if (role == SessionRole::Main) LogLine(c, LogLevel::Information, Msg(c, slot::kBackupRunning));
        return false;
    }
    FinishSessionKey(c.session.cipher, request.r2, *y, c.session.sessionKey);
    return true;
}

bool Login(ServerConnection& c, std::string& serverHash, SessionRole role) {
    if (!c.session.connected.load() || !c.session.socket) return false;
    const LoginIdentity& id = c.identity;
    const std::string digest = c.transfer.md5.HashText(id.userName + id.clientName);
    const std::string text = id.userName + id.userPassword + id.projectName + id.clientName + digest;
    const std::size_t lengths[] = {Utf16Length(id.userName), Utf16Length(id.userPassword),
                                   Utf16Length(id.projectName), Utf16Length(id.clientName),
                                   text.size()};
    const std::size_t bodyLength = 8 + text.size();
    // Single-byte lengths and a one-byte N: texts that do not fit are refused, never truncated.
    if (std::any_of(std::begin(lengths), std::end(lengths), [](std::size_t n) { return n > 255; }) ||
        SealedLength(bodyLength, TrailingZero::None) > kShortDataMax) {
        LogLine(c, LogLevel::Warning, ProjectFailure(c, slot::kNetworkUnableToLogin));
        return false;
    }
    std::uint8_t* body = c.session.plainChunk.data();
    body[0] = login::kBodyMarker0;
    body[1] = login::kBodyMarker1;
    body[2] = role == SessionRole::Extra ? login::kExtraConnection : login::kMainConnection;
    for (int i = 0; i < 5; ++i) body[3 + i] = static_cast<std::uint8_t>(lengths[i]);
    std::memcpy(body + 8, text.data(), text.size());
    c.session.cipher.SetKey(c.session.sessionKey.data(), 16, 16);
    const std::size_t sealed =
        SealBody(c.session.cipher, std::span<const std::uint8_t>(body, bodyLength), TrailingZero::None,
                 c.session.decrypted, std::span<std::uint8_t>(c.session.cipherOut));
    std::memset(body, 0, bodyLength);  // the password leaves no copy behind
    if (sealed == 0) return false;
    const std::size_t frameLength = BuildShortFrame(
        command::kLogin, std::span<const std::uint8_t>(c.session.cipherOut.data(), sealed), c.session.transmit);
    std::size_t received = 0;
    if (frameLength == 0 ||
        !ExchangeCommand(c, *c.session.socket,
                         {.name = "Login", .code = command::kLogin, .sendCount = frameLength, .replyCount = 40},
                         received))
        return false;
    auto answer = ParseLoginReply(std::span<const std::uint8_t>(c.session.receive.data(), received));
    auto refusal = [&c](const std::string& reason) {
        return FormatText("%s '%s' %s!", {Msg(c, slot::kProject), c.identity.projectName, reason});
    };
    if (answer && answer->status == login::kAccepted) {
        c.session.loggedIn.store(true);
        serverHash = answer->serverHash;
        c.context.shared.serverClass.store(answer->serverClass);
        if (role == SessionRole::Main)
            LogLine(c, LogLevel::Information,
                    FormatText("%s '%s'", {Msg(c, slot::kLoggedIn), c.identity.projectName}));
        c.reports.Succeeded(ReportKind::Login);
        return true;
    }
    if (answer && answer->status == login::kBusy) {
        c.reports.SetLoginRefusal(LoginRefusal::Busy);
        LogLine(c, LogLevel::Information, refusal(Msg(c, slot::kLoginRefusedBusy)));
    } else if (answer && answer->status == login::kNoMoreClients) {
        c.reports.SetLoginRefusal(LoginRefusal::NoMoreClients);
        LogLine(c, LogLevel::Warning,
                refusal(Msg(c, slot::kLoginRefusedNoMoreClients)));
    } else {
        LogLine(c, LogLevel::Warning, refusal(Msg(c, slot::kFailed)));
    }
    return false;
}

void Logout(ServerConnection& c, const ProjectLink& project, SessionRole role) {
    if (!c.session.connected.load()) return;
    if (c.session.socket) {
        std::copy(frames::kLogout.begin(), frames::kLogout.end(), c.session.transmit.begin());
        std::size_t received = 0;
        if (ExchangeCommand(c, *c.session.socket,
                            {.name = "Logout", .code = command::kLogout, .sendCount = frames::kLogout.size(),
                             .replyCount = 7, .report = FailureReport::Silent}, received)) {
            auto pair = ReplyPair(std::span<const std::uint8_t>(c.session.receive.data(), received));
            if (pair && *pair == status::Bytes(status::kAcknowledged)) {
                c.reports.Succeeded(ReportKind::Logout);
                if (role == SessionRole::Main)
                    LogLine(c, LogLevel::Information,
                            FormatText("%s '%s'", {Msg(c, slot::kLoggedOut), c.identity.projectName}));
            } else {
                std::string text = FormatText(
                    "%s: %s'%s'", {Msg(c, slot::kLogOutFailed), Msg(c, slot::kProject), c.identity.projectName});
                LogLine(c, LogLevel::Warning, text);
                ErrorNoticeOnce(c, ReportKind::Logout, text);
            }
        }
    }
    // Whatever the server said, the session is over.
    c.session.loggedIn.store(false);
    CloseSessionSocket(c, project, role);
    PostRecreate(c, project, role);
    c.session.ForgetSessionKey();
}

bool GetExternalIP(ServerConnection& c) {
    if (!c.session.connected.load() || !c.session.loggedIn.load() || !c.session.socket) return false;
    c.context.shared.SetExternalAddress("");
    std::copy(frames::kGetExternalIp.begin(), frames::kGetExternalIp.end(), c.session.transmit.begin());
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "GetExternalIP", .code = command::kGetExternalIp,
                          .sendCount = frames::kGetExternalIp.size(), .length = ReplyLength::FromHeader},
                         received))
        return false;
    const std::span<const std::uint8_t> reply(c.session.receive.data(), received);
    const ExternalIpData data = ReadExternalIpData(ReplyDataBytes(reply), c.session.sessionAnnounced, c.session.sessionKey);
    c.session.peerAnswer = data.answer;
    // Once until an answer holds again: a server of ours from before the tag refuses every session.
    if (!data.refused)
        c.reports.Succeeded(ReportKind::FeatureAnswer);
    else if (c.reports.Failed(ReportKind::FeatureAnswer))
        LogLine(c, LogLevel::Warning, Msg(c, added_slot::kFeatureAnswerRefused));
    c.context.shared.SetExternalAddress(BytesAsText(data.address));
    return true;
}

int GetTemperature(ServerConnection& c) {
    if (!c.session.connected.load() || !c.session.loggedIn.load() || !c.session.socket) return SharedValues::kNoTemperature;
    std::copy(frames::kGetTemperature.begin(), frames::kGetTemperature.end(), c.session.transmit.begin());
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "Get temperature", .code = command::kGetTemperature,
                          .sendCount = frames::kGetTemperature.size(), .replyCount = 6,
                          .report = FailureReport::Silent}, received))
        return SharedValues::kNoTemperature;
    auto t = ParseTemperature(std::span<const std::uint8_t>(c.session.receive.data(), received));
    return t ? *t : SharedValues::kNoTemperature;
}

}  // namespace quillet::protocol
