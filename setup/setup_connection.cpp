#include "setup/setup_connection.h"

#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/sealing.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quillet::setup {
namespace {

using namespace protocol::command;
namespace status = protocol::status;

constexpr std::size_t kHeader = 4;

bool IsPrintable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

SetupConnection::SetupConnection(protocol::ProtocolContext context) : context_(context) {}

SetupConnection::~SetupConnection() { Close(); }

bool SetupConnection::Connect(const std::string& host, std::uint16_t port) {
    // A closed socket object cannot connect again: a second Connect gets a fresh one.
    Close();
    socket_ = std::make_unique<protocol::CSocketClass>(context_.timing);
    socket_->SetCloseHandleAtOnce(true);
    connected_ = socket_->CreateClient() && socket_->ConnectTo(host, port);
    if (connected_) context_.shared.shutdown.WaitFor(context_.timing.setupConnectPauseMs);
    return connected_;
}

void SetupConnection::Close() {
    if (socket_) socket_->Close();
    socket_.reset();
    connected_ = false;
}

std::optional<std::span<const std::uint8_t>> SetupConnection::Exchange(
    std::uint8_t code, std::span<const std::uint8_t> frame, std::size_t maxReply, int timeoutMs) {
    if (!socket_ || !connected_ || !socket_->SendAll(frame.data(), frame.size())) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t* rx = receive_.data();
    std::size_t received = socket_->ReceiveTimed(rx, kHeader, timeoutMs);
    if (received < kHeader) return std::nullopt;
    const std::size_t total = kHeader + rx[3] + 1u;
    if (total > std::min(maxReply, receive_.size())) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    received += socket_->ReceiveTimed(rx + kHeader, total - kHeader,
                                      static_cast<int>(std::max<std::int64_t>(0, left.count())));
    const std::span<const std::uint8_t> reply(rx, received);
    if (received < total || !protocol::ReplyCheck(reply, received) || rx[2] != code) return std::nullopt;
    return reply;
}

std::optional<std::span<const std::uint8_t>> SetupConnection::Command(std::uint8_t code,
                                                                      std::size_t maxReply,
                                                                      int timeoutMs) {
    const std::size_t n = protocol::BuildShortFrame(code, {}, transmit_);
    return Exchange(code, std::span<const std::uint8_t>(transmit_.data(), n), maxReply, timeoutMs);
}

std::optional<protocol::Bytes> SetupConnection::OpenSealedReply(std::span<const std::uint8_t> reply,
                                                                const SetupKeyTemplate& key,
                                                                const std::string& globalKey) {
    const std::size_t n = reply[3];
    // A sealed body is whole blocks; anything short of one block cannot hold the mask byte.
    if (n < 16 || n % 16 != 0) return std::nullopt;
    cipher_.SetKeyText(protocol::SetupCommandKeyText(key, globalKey));
    std::vector<std::uint8_t> scratch(n + 1);
    protocol::Bytes body(n - 1);
    const bool ok = protocol::UnsealBody(cipher_, reply.subspan(kHeader, n), n - 1, scratch, body);
    std::fill(scratch.begin(), scratch.end(), 0);
    if (!ok) return std::nullopt;
    return body;
}

bool SetupConnection::StatusIs(std::span<const std::uint8_t> reply, std::uint16_t wanted) const {
    return reply.size() >= 7 && reply[3] == 2 && reply[4] == status::FirstByte(wanted) &&
           reply[5] == status::SecondByte(wanted);
}

std::optional<std::span<const std::uint8_t>> SetupConnection::SendSealed(
    std::uint8_t code, const SetupKeyTemplate& key, const std::string& globalKey,
    const protocol::Bytes& body) {
    if (protocol::SealedLength(body.size(), protocol::TrailingZero::None) > 240) return std::nullopt;
    cipher_.SetKeyText(protocol::SetupCommandKeyText(key, globalKey));
    std::vector<std::uint8_t> scratch(body.size() + 2), sealed(protocol::SealedLength(body.size(), protocol::TrailingZero::None));
    const std::size_t n = protocol::SealBody(cipher_, body, protocol::TrailingZero::None, scratch, sealed);
    std::fill(scratch.begin(), scratch.end(), 0);
    if (n == 0) return std::nullopt;
    const std::size_t length =
        protocol::BuildShortFrame(code, std::span<const std::uint8_t>(sealed.data(), n), transmit_);
    if (length == 0) return std::nullopt;
    return Exchange(code, std::span<const std::uint8_t>(transmit_.data(), length), 7,
                    context_.timing.setupReplyMs);
}

bool SetupConnection::Ping(std::string& message) {
    const auto& messages = context_.messages;
    if (!socket_ || !connected_) return false;
    if (!socket_->SendAll(protocol::frames::kPing.data(), protocol::frames::kPing.size())) {
        message = messages[protocol::slot::kNetworkUnableToSend];
        return false;
    }
    const std::size_t n = socket_->ReceiveTimed(receive_.data(), 7, context_.timing.setupReplyMs);
    const std::span<const std::uint8_t> reply(receive_.data(), n);
    if (n < 7) {
        message = messages[protocol::slot::kNetworkNoAnswer];
        return false;
    }
    if (!protocol::ReplyCheck(reply, n) || reply[2] != kPing) {
        message = messages[protocol::slot::kNetworkCorruptAnswer];
        return false;
    }
    if (!StatusIs(reply, status::kAcknowledged)) {
        message = messages[protocol::slot::kNetworkPayloadError];
        return false;
    }
    return true;
}

GlobalKeyResult SetupConnection::ReadGlobalKey(const DiscoveryKey& discoveryKey, std::string& globalKey) {
    auto reply = Command(kReadGlobalKey, 250, context_.timing.setupShortReplyMs);
    if (!reply || reply->size() <= 5) return GlobalKeyResult::Failed;
    // A server that has been set up refuses with the failure status, which would otherwise
    // unmask to a one-character key.
    if (StatusIs(*reply, status::kFailed)) return GlobalKeyResult::AlreadySetUp;
    auto key = protocol::UnmaskGlobalKey(reply->subspan(kHeader, (*reply)[3]), discoveryKey);
    if (!key || key->empty()) return GlobalKeyResult::Failed;
    globalKey = std::move(*key);
    return GlobalKeyResult::Read;
}

bool SetupConnection::ReadRemotePassword(const std::string& globalKey, std::string& password) {
    auto reply = Command(kReadRemotePassword, 500, context_.timing.setupShortReplyMs);
    if (!reply || reply->size() <= 20) return false;
    auto body = OpenSealedReply(*reply, context_.site.setupKey54, globalKey);
    auto text = body ? protocol::ReadRemotePasswordBody(*body) : std::nullopt;
    if (body) std::fill(body->begin(), body->end(), 0);
    if (!text) return false;
    password = std::move(*text);
    return true;
}

bool SetupConnection::ReadServerVersion(const std::string& globalKey, ServerVersion& version) {
    auto reply = Command(kReadServerVersion, 21, context_.timing.setupReplyMs);
    if (!reply || reply->size() <= 20 || (*reply)[3] < 1 || (*reply)[3] > 31) return false;
    auto body = OpenSealedReply(*reply, context_.site.setupKey52, globalKey);
    auto pair = body ? protocol::ReadServerVersionBody(*body) : std::nullopt;
    if (!pair) return false;
    version = {(*pair)[0], (*pair)[1]};
    return true;
}

bool SetupConnection::ReadMachineIdentifier(const std::string& globalKey, std::string& identifier) {
    auto reply = Command(kReadMachineIdentifier, 53, context_.timing.setupReplyMs);
    if (!reply || reply->size() <= 52 || (*reply)[3] < 1 || (*reply)[3] > 63) return false;
    auto body = OpenSealedReply(*reply, context_.site.setupKey51, globalKey);
    auto id = body ? protocol::ReadMachineIdentifierBody(*body) : std::nullopt;
    // The identifier goes into addresses and file names: only printable characters pass.
    if (!id || !IsPrintable(*id)) return false;
    identifier = std::move(*id);
    return true;
}

bool SetupConnection::ReadSetupStatus(const std::string& globalKey, protocol::SetupStatus& status) {
    auto reply = Command(kReadSetupStatus, 500, context_.timing.setupShortReplyMs);
    if (!reply || reply->size() <= 20 || (*reply)[3] == 0) return false;
    auto body = OpenSealedReply(*reply, context_.site.setupKey45, globalKey);
    auto read = body ? protocol::ReadSetupStatusBody(*body) : std::nullopt;
    if (!read) return false;
    status = std::move(*read);
    return true;
}

FirstConfigurationResult SetupConnection::SendFirstConfiguration(const protocol::FirstConfiguration& config) {
    auto body = protocol::FirstConfigurationBody(config);
    if (!body || !connected_) return FirstConfigurationResult::Failed;
    auto reply = SendSealed(kSendFirstConfiguration, context_.site.setupKey46, config.globalKey, *body);
    std::fill(body->begin(), body->end(), 0);
    if (reply && StatusIs(*reply, status::kAcknowledged)) return FirstConfigurationResult::Sent;
    if (reply && StatusIs(*reply, status::kAlreadySetUp)) return FirstConfigurationResult::AlreadySetUp;
    return FirstConfigurationResult::Failed;
}

bool SetupConnection::StartServerUpdate(const std::string& globalKey) {
    if (!connected_) return false;
    auto reply = SendSealed(kStartServerUpdate, context_.site.setupKey44, globalKey, protocol::UpdateOrderBody());
    return reply && StatusIs(*reply, status::kOk);
}

}  // namespace quillet::setup
