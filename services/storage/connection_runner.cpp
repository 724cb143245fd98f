#include "services/storage/connection_runner.h"

#include "services/storage/command_table.h"
#include "services/storage/commands.h"
#include "services/storage/connection_temp_folder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

namespace quillet::storage {
namespace {

using Clock = std::chrono::steady_clock;

// Commands that answer about work still running, so they must not wait for it.
bool AnswersWhileBusy(std::uint8_t code) {
    switch (code) {
        case command::kPing:
        case command::kServerAvailable:
        case command::kKeepAlive:
        case command::kGetDiscSpace:
        case command::kRescanServerDone:
        case command::kGetTemperature:
        case command::kFileReadyForTx:
        case command::kReceiveFile:
            return true;
        default:
            return false;
    }
}

std::string Hex2(std::uint8_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v);
    return b;
}

// The answer to a command that is refused or malformed: the form its sender waits for, where it
// has one, saying "failed".
void RefusalReply(CommandContext& c, std::uint8_t code, protocol::RequestKind kind) {
    if (code == command::kKeepAlive) return;  // keep-alive has no reply
    if (code == command::kLogin) {
        std::array<std::uint8_t, 35> data{};
        data.fill('0');
        data[0] = protocol::login::kAnswerMarker;
        data[1] = protocol::login::kFailed;
        data[34] = 0;
        (void)c.Reply(code, data);
        return;
    }
    if (code == command::kTxFileClientToServer && kind == protocol::RequestKind::UploadBlock && c.session.upload.active) {
        (void)c.Status(code, status::kSendAgain);  // a damaged block: send it again
        return;
    }
    (void)c.Status(code, status::kFailed);
}

}  // namespace

void ServeConnection(ServerContext& server, platform::TcpSocket socket, ConnectionOrigin origin) {
    // Declared before the session, so that it outlives the session's background job.
    const ConnectionTempFolder temp(server.paths);
    ServerContext own = server;
    own.paths.connectionTemp = temp.Path();
    Connection link(std::move(socket), server.stopping, server.timing);
    // Declared after the link, so that it is left before the link goes.
    ConnectionPlaces::Place place = std::move(origin.place);
    place.Attach(link);
    Session session;
    ConnectionLogGate lines(server.log, origin.peer + ": ");
    CommandContext c{own, session, link, origin.peer, origin.address, lines, place};
    // Set while the connection is not logged in: the time it has left for that.
    std::optional<Clock::time_point> loginDeadline = Clock::now() + std::chrono::seconds(server.config.Snapshot().loginDeadlineSeconds);
    for (;;) {
        const ServerConfig config = server.config.Snapshot();
        int idleMs = config.idleTimeoutSeconds * 1000, frameMs = config.frameTimeoutSeconds * 1000;
        if (loginDeadline) {
            const int left = MillisecondsLeft(*loginDeadline);
            if (left == 0) {
                c.Log(LogLevel::Warning, "connection closed: no login within " + std::to_string(config.loginDeadlineSeconds) + " s");
                break;
            }
            idleMs = std::min(idleMs, left);
            frameMs = std::min(frameMs, left);
        }
        const ReadOutcome outcome = link.ReadFrame(idleMs, frameMs);
        if (outcome != ReadOutcome::Frame && loginDeadline && MillisecondsLeft(*loginDeadline) == 0) {
            c.Log(LogLevel::Warning, "connection closed: no login within " + std::to_string(config.loginDeadlineSeconds) + " s");
            break;
        }
        if (outcome == ReadOutcome::Idle) {
            c.Log(LogLevel::Info, "connection closed after " + std::to_string(config.idleTimeoutSeconds) + " s without a request");
            break;
        }
        if (outcome == ReadOutcome::Stalled) {
            c.Log(LogLevel::Warning, "connection closed: a frame stopped arriving half-way");
            break;
        }
        if (outcome == ReadOutcome::BadMagic) {
            c.Log(LogLevel::Warning, "connection closed: data that is not a request frame");
            break;
        }
        if (outcome != ReadOutcome::Frame) break;
        const auto bytes = link.Bytes();
        const protocol::RequestParse parse = protocol::ParseRequestFrame(bytes);
        const std::uint8_t code = bytes[2];
        if (parse.error != protocol::RequestError::None) {
            c.Log(LogLevel::Warning, "malformed frame for code " + Hex2(code) +
                                         (parse.error == protocol::RequestError::BadChecksum ? " (checksum)" : " (length)"));
            RefusalReply(c, code, protocol::IsLongFrameCode(code) ? protocol::RequestKind::Long
                                   : bytes.size() == 64042 ? protocol::RequestKind::UploadBlock
                                                           : protocol::RequestKind::Short);
            continue;
        }
        const CommandEntry* entry = FindCommand(code);
        if (entry == nullptr) {
            c.Log(LogLevel::Warning, "unknown command code " + Hex2(code));
            RefusalReply(c, code, parse.frame.kind);
            continue;
        }
        if (!Allowed(entry->access, session.stage)) {
            if (code != command::kKeepAlive) c.Log(LogLevel::Warning, std::string("refused \"") + entry->name + "\" in this state of the session");
            RefusalReply(c, code, parse.frame.kind);
            continue;
        }
        if (!AnswersWhileBusy(code)) session.job.Wait();
        const bool loggedIn = session.stage == Stage::Client || session.stage == Stage::Remote;
        entry->handler(c, parse.frame);
        if (session.stage == Stage::Client || session.stage == Stage::Remote) {
            // Past the login the place among the address's waiting connections is free again.
            loginDeadline.reset();
            origin.ticket.Release();
        } else if (loggedIn) {
            loginDeadline = Clock::now() + std::chrono::seconds(config.loginDeadlineSeconds);
        }
        if (session.failedLogins >= kMostFailedLogins) {
            c.Log(LogLevel::Warning, "connection closed after " + std::to_string(kMostFailedLogins) + " failed logins");
            break;
        }
    }
    EndSession(c);
    link.Close();
}

}  // namespace quillet::storage
