#include "protocol/remote_connection.h"

#include "platform/random.h"
#include "protocol/block_transfer.h"
#include "protocol/connect_failure_text.h"
#include "protocol/exchange_command.h"
#include "protocol/message_slots.h"
#include "protocol/reply_parsers.h"
#include "protocol/request_bodies.h"
#include "protocol/sealing.h"
#include "protocol/session_key.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/zip_util.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quillet::protocol {
namespace {

// Whether the exchange succeeded; its failure text, when it has one, becomes message.
bool Took(const RemoteReply& reply, std::string& message) {
    if (!reply.failure.empty()) message = reply.failure;
    return reply.ok;
}

class RemoteBlockExchanger : public BlockExchanger {
public:
    RemoteBlockExchanger(RemoteConnection& r, std::string& message) : r_(r), message_(message) {}
    bool Exchange(std::size_t sendCount, FailureReport, std::size_t& received) override {
        const RemoteReply reply = r_.RemoteExchange(
            {.name = "TXFileClient2Server", .code = command::kTxFileClientToServer, .sendCount = sendCount,
             .replyCount = 7});
        received = reply.received;
        return Took(reply, message_);
    }

private:
    RemoteConnection& r_;
    std::string& message_;
};

std::string Join(const std::string& base, const std::string& name) {
    return base.empty() ? name : base + "/" + name;
}

}  // namespace

RemoteConnection::RemoteConnection(ProtocolContext context) : context_(context) {}

const std::string& RemoteConnection::Msg(int slot) const { return context_.messages[slot]; }

bool RemoteConnection::Connect(const std::string& host, std::uint16_t port) {
    socket_ = std::make_unique<CSocketClass>(context_.timing);
    socket_->SetCloseHandleAtOnce(true);
    connected_ = socket_->CreateClient() && socket_->ConnectTo(host, port);
    return connected_;
}

void RemoteConnection::Close() {
    if (socket_) socket_->Close();
    socket_.reset();
    connected_ = false;
}

RemoteReply RemoteConnection::RemoteExchange(const RemoteRequest& request) {
    const Timing& t = context_.timing;
    RemoteReply reply;
    std::size_t& received = reply.received;
    std::string& message = reply.failure;
    bool& ok = reply.ok;
    const std::size_t sendCount = request.sendCount;
    std::size_t replyCount = request.replyCount;
    const std::string quoted(request.name);
    std::uint8_t* rx = receive_.data();
    if (!socket_ || !socket_->SendAll(transmit_.data(), std::min(sendCount, kFrameBufferSize))) {
        message = FormatText("%s: %s", {Msg(slot::kNetworkUnableToSend), quoted});
    } else if (request.length == ReplyLength::Fixed) {
        replyCount = std::min(replyCount, kFrameBufferSize);
        received = socket_->ReceiveTimed(rx, replyCount, t.remoteReplyTimeoutMs);
        ok = received >= replyCount;
    } else {
        received = socket_->ReceiveTimed(rx, 4, t.remoteReplyTimeoutMs);
        if (received == 4) {
            const std::size_t rest = rx[3] + 1u;
            received += socket_->ReceiveTimed(rx + 4, rest, t.remoteBodyTimeoutMs);
            ok = received == rest + 4;
        }
    }
    if (ok && !ReplyCheck(std::span<const std::uint8_t>(rx, received), received)) {
        message = FormatText("%s: %s", {Msg(slot::kNetworkCorruptAnswer), quoted});
        ok = false;
    }
    if (ok && rx[2] != request.code) {
        message = FormatText("%s: %s", {Msg(slot::kNetworkWrongCommandId), quoted});
        ok = false;
    }
    context_.shared.shutdown.WaitFor(t.exchangeEndPauseMs);
    return reply;
}

bool RemoteConnection::Ping(std::string& message) {
    if (!socket_) return false;
    if (!socket_->SendAll(frames::kPing.data(), frames::kPing.size())) {
        message = Msg(slot::kNetworkUnableToSend);
        return false;
    }
    const std::size_t n = socket_->ReceiveTimed(receive_.data(), 7, context_.timing.remoteReplyTimeoutMs);
    const std::span<const std::uint8_t> reply(receive_.data(), n);
    if (n < 7) {
        message = Msg(slot::kNetworkNoAnswer);
        return false;
    }
    if (!ReplyCheck(reply, n)) {
        message = Msg(slot::kNetworkCorruptAnswer);
        return false;
    }
    auto pair = ReplyPair(reply);
    if (!pair || *pair != status::Bytes(status::kAcknowledged)) {
        message = Msg(slot::kNetworkPayloadError);
        return false;
    }
    return true;
}

bool RemoteConnection::GetSessionKey(std::string& message) {
    if (!connected_) return false;
    const SessionKeyRequest request =
        WriteSessionKeyRequest(cipher_, context_.site.sessionKeyPrefix, globalKey_, transmit_);
    const RemoteReply reply = RemoteExchange(
        {.name = "GetSessionKey", .code = command::kGetSessionKey, .sendCount = request.frameLength, .replyCount = 21});
    if (!Took(reply, message)) return false;
    auto y = ParseSessionKeyReply(std::span<const std::uint8_t>(receive_.data(), reply.received));
    if (!y) {
        message = Msg(slot::kNetworkFailedSessionKey);
        return false;
    }
    FinishSessionKey(cipher_, request.r2, *y, sessionKey_);
    return true;
}

std::size_t RemoteConnection::WriteSealed(std::uint8_t code, const std::vector<std::uint8_t>& body) {
    if (SealedLength(body.size(), TrailingZero::None) > kShortDataMax) return 0;
    cipher_.SetKey(sessionKey_.data(), 16, 16);
    const std::size_t sealed = SealBody(cipher_, body, TrailingZero::None, decrypted_, cipherOut_);
    std::memset(decrypted_.data(), 0, body.size() + 2);
    if (sealed == 0) return 0;
    return BuildShortFrame(code, std::span<const std::uint8_t>(cipherOut_.data(), sealed), transmit_);
}

bool RemoteConnection::StatusExchange(std::string_view name, std::uint8_t code,
                                      std::size_t sendCount, std::uint16_t wanted,
                                      std::string& message) {
    if (sendCount == 0) return false;
    const RemoteReply reply = RemoteExchange({.name = name, .code = code, .sendCount = sendCount, .replyCount = 7});
    if (!Took(reply, message)) return false;
    auto pair = ReplyPair(std::span<const std::uint8_t>(receive_.data(), reply.received));
    return pair && (((*pair)[0] << 8) | (*pair)[1]) == wanted;
}

bool RemoteConnection::LoginServerRemote(const std::string& password, std::string& message) {
    bool ok = false;
    if (connected_) {
        auto body = CountedTextBody({}, {password});
        const std::size_t n = body ? WriteSealed(command::kLoginServerRemote, *body) : 0;
        if (body) std::fill(body->begin(), body->end(), 0);
        std::string ignored;
        ok = StatusExchange("LoginServerRemote", command::kLoginServerRemote, n, status::kOk, ignored);
    }
    if (!ok) message = Msg(slot::kNetworkUnableToLogin);
    return ok;
}

bool RemoteConnection::Logout(std::string& message) {
    bool ok = false;
    if (connected_) {
        std::copy(frames::kLogout.begin(), frames::kLogout.end(), transmit_.begin());
        ok = StatusExchange("Logout", command::kLogout, frames::kLogout.size(), status::kAcknowledged, message);
    }
    platform::FillRandom(sessionKey_.data(), sessionKey_.size());
    return ok;
}

bool RemoteConnection::ChangeServerRemotePassword(const std::string& oldPassword,
                                                  const std::string& newPassword,
                                                  std::string& message) {
    if (!connected_) return false;
    auto body = CountedTextBody({oldPassword, newPassword}, {oldPassword, newPassword});
    const std::size_t n = body ? WriteSealed(command::kChangeServerRemotePassword, *body) : 0;
    if (body) std::fill(body->begin(), body->end(), 0);
    if (n == 0) {
        message = Msg(slot::kFailedToChangePassword);
        return false;
    }
    const RemoteReply reply = RemoteExchange(
        {.name = "ChangeServerRemotePassword", .code = command::kChangeServerRemotePassword, .sendCount = n,
         .replyCount = 7});
    if (!Took(reply, message)) return false;
    auto pair = ReplyPair(std::span<const std::uint8_t>(receive_.data(), reply.received));
    if (pair && *pair == status::Bytes(status::kOk)) return true;
    message = Msg(slot::kFailedToChangePassword);
    return false;
}

bool RemoteConnection::PrepareServerLogs(std::string& message) {
    if (!connected_) return false;
    std::copy(frames::kPrepareServerLogs.begin(), frames::kPrepareServerLogs.end(), transmit_.begin());
    return StatusExchange("PrepareServerLogs", command::kPrepareServerLogs, frames::kPrepareServerLogs.size(), status::kOk,
                          message);
}

bool RemoteConnection::OpenAndLogin(const RemoteTarget& target, const std::string& password,
                                    std::string& message) {
    globalKey_ = target.globalKey;
    if (!Connect(target.host, target.port)) {
        message = Msg(slot::kUnableToConnect) + " (" + ConnectFailureText(context_.messages, target.host, target.port,
                                                                           socket_ ? socket_->LastError() : 0) + ")";
        return false;
    }
    return GetSessionKey(message) && LoginServerRemote(password, message);
}

RemoteActionResult RemoteConnection::ActionPing(const RemoteTarget& target) {
    RemoteActionResult r;
    if (!Connect(target.host, target.port)) {
        r.text = FormatText("%s %s", {Msg(slot::kPing), Msg(slot::kFailed)});
    } else {
        std::string message;
        r.ok = Ping(message);
        r.text = r.ok ? FormatText("%s %s", {Msg(slot::kPing), Msg(slot::kSuccess)})
                      : FormatText("%s %s: %s", {Msg(slot::kPing), Msg(slot::kFailed), message});
    }
    Close();
    return r;
}

RemoteActionResult RemoteConnection::ActionChangePassword(const RemoteTarget& target,
                                                          const std::string& currentPassword,
                                                          const std::string& newPassword) {
    RemoteActionResult r;
    if (OpenAndLogin(target, currentPassword, r.text)) {
        r.ok = ChangeServerRemotePassword(currentPassword, newPassword, r.text);
        if (r.ok) r.text = Msg(slot::kPasswordChanged);
        std::string ignored;
        Logout(ignored);
    }
    Close();
    return r;
}

RemoteActionResult RemoteConnection::ActionSendConfigFile(const RemoteTarget& target,
                                                          const std::string& remotePassword,
                                                          const std::string& path,
                                                          const std::string& name,
                                                          const std::string& workFolder) {
    RemoteActionResult r;
    if (OpenAndLogin(target, remotePassword, r.text)) {
        if (!CFileNeu::FileExists(path)) {
            r.text = FormatText("%s %s", {Msg(slot::kFileNotFound), name});
        } else {
            const std::string zipPath = Join(workFolder, "XML_Config.zip");
            (void)CFileNeu::DeleteFileAt(zipPath);
            CZipUtil zip;
            auto body = CountedTextBody({}, {name});
            const std::size_t n = body ? WriteSealed(command::kPrepareXmlConfigFile, *body) : 0;
            const std::string prepareFailed =
                FormatText("%s %s", {Msg(slot::kNetworkPreparationFailed), name});
            if (!zip.SetArchive(zipPath) || !zip.AddFile("transfer.dat", path)) {
                r.text = prepareFailed;
            } else if (!StatusExchange("PrepareXMLConfigFile", command::kPrepareXmlConfigFile, n, status::kOk, r.text)) {
                r.text = prepareFailed;
            } else {
                BlockChannel channel{*socket_,   cipher_,  md5_, filler_, sessionKey_,
                                     transmit_,  receive_, decrypted_, context_.shared.shutdown,
                                     context_.messages, context_.timing.remoteBlockHeaderTimeoutMs,
                                     context_.timing.blockBusyLimitMs, {}};
                RemoteBlockExchanger exchanger(*this, r.text);
                bool open = false;
                std::int64_t position = 0;
                for (;;) {
                    std::size_t sent = 0;
                    SendBlockResult s = SendBlock(channel, exchanger, UploadFileState{file_, open, position},
                                                  zipPath, sent);
                    if (s == SendBlockResult::Block) continue;
                    r.ok = s == SendBlockResult::End;
                    break;
                }
                file_.Close();
                if (r.ok)
                    r.text = FormatText("%s '%s'\n%s.",
                                        {Msg(slot::kConfigFiles), name, Msg(slot::kTransmitted)});
            }
            (void)CFileNeu::DeleteFileAt(zipPath);
        }
        std::string ignored;
        Logout(ignored);
    }
    Close();
    return r;
}

RemoteActionResult RemoteConnection::ActionFetchLogs(const RemoteTarget& target,
                                                     const std::string& remotePassword,
                                                     const std::string& workFolder) {
    RemoteActionResult r;
    if (!OpenAndLogin(target, remotePassword, r.text)) {
        // The log download names a server that cannot be reached as one that does not answer.
        if (!connected_) r.text = Msg(slot::kNetworkNoAnswer);
    } else {
        if (PrepareServerLogs(r.text)) {
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(context_.timing.remoteLogsReadyLimitMs);
            bool ready = false;
            while (!ready && std::chrono::steady_clock::now() < deadline &&
                   !context_.shared.shutdown.IsSet() && !socket_->PeerHasClosed()) {
                std::copy(frames::kFileReadyForTx.begin(), frames::kFileReadyForTx.end(),
                          transmit_.begin());
                const RemoteReply reply =
                    RemoteExchange({.name = "FileReadyForTX", .code = command::kFileReadyForTx,
                                    .sendCount = frames::kFileReadyForTx.size(), .length = ReplyLength::FromHeader});
                ready = reply.ok && ParseFileReady(std::span<const std::uint8_t>(receive_.data(), reply.received),
                                                   ReadyMarker::ClientOrRemote);
            }
            const std::string zipPath = Join(workFolder, "serverlogs.zip");
            (void)CFileNeu::DeleteFileAt(zipPath);
            bool complete = false;
            if (ready && file_.Open(zipPath, CFileNeu::OpenFlags::CreateWrite)) {
                BlockChannel channel{*socket_,   cipher_,  md5_, filler_, sessionKey_,
                                     transmit_,  receive_, decrypted_, context_.shared.shutdown,
                                     context_.messages, context_.timing.remoteBlockHeaderTimeoutMs,
                                     context_.timing.blockBusyLimitMs, {}};
                for (;;) {
                    std::span<const std::uint8_t> data;
                    if (!ReceiveBlock(channel, data)) break;
                    if (data.empty()) {
                        complete = true;
                        break;
                    }
                    if (!file_.Write(data.data(), data.size())) break;
                }
                file_.Close();
            }
            if (!complete) (void)CFileNeu::DeleteFileAt(zipPath);
            r.ok = complete;
            r.text = complete ? Msg(slot::kServerLogsDownloaded) : Msg(slot::kNetworkCorruptAnswer);
        }
        std::string ignored;
        Logout(ignored);
    }
    Close();
    return r;
}

}  // namespace quillet::protocol
