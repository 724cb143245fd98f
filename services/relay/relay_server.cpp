#include "services/relay/relay_server.h"

#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/wire_codes.h"
#include "services/common/accept_loop.h"
#include "services/common/refusal_lines.h"
#include "services/common/listen_failure.h"
#include "services/relay/forwarder.h"
#include "services/relay/identifier_frame.h"
#include "shared/site_settings.h"

#include <array>
#include <chrono>
#include <vector>

namespace quillet::relay {
namespace {

constexpr std::size_t kSessionStack = 256 * 1024;
constexpr int kSendLimitMs = 5000;
constexpr int kConnectLimitMs = 5000;
// Sessions beyond MaxSessions while connections closed to make room are still ending.
constexpr int kEndingSessions = 16;

constexpr auto kAcknowledged = protocol::status::Bytes(protocol::status::kAcknowledged);
constexpr auto kClientAccepted = protocol::FixedReply(protocol::command::kMachineIdentifierToRelay, kAcknowledged);
constexpr auto kServerRegistered = protocol::FixedReply(protocol::command::kRelayRegister, kAcknowledged);
constexpr auto kServerPaired = protocol::FixedReply<0>(protocol::command::kRelayPaired, {});

bool ReadExact(platform::TcpSocket& s, std::uint8_t* out, std::size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !s.WaitReadable(static_cast<int>(left.count()))) return false;
        const platform::IoResult r = s.Receive(out + got, count - got);
        if (r.kind == platform::IoResult::Kind::Done) got += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return false;
    }
    return true;
}

bool SendExact(platform::TcpSocket& s, std::span<const std::uint8_t> bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendLimitMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const platform::IoResult r = s.Send(bytes.data() + sent, bytes.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) {
            sent += r.count;
        } else if (r.kind == platform::IoResult::Kind::WouldBlock) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !s.WaitWritable(static_cast<int>(left.count()))) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

RelayServer::RelayServer(RelayConfig config, const SiteSettings& site, RelayLog& log)
    : config_(std::move(config)),
      log_(log),
      registry_(static_cast<std::size_t>(config_.sparesPerServer), static_cast<std::size_t>(config_.maxRegistrations)),
      pins_(config_.pinsFile) {
    relayCipher_.SetKeyText(protocol::RelayKeyText(site));
}

RelayServer::~RelayServer() { Stop(); }

bool RelayServer::Start(std::string& error) {
    if (!pins_.Load(error)) return false;
    if (const std::string unwritable = pins_.CheckWritable(); !unwritable.empty())
        log_.Write("warning: " + unwritable + "; every server that registers for the first time is refused");
    if (!listener_.Listen(config_.listenAddress, config_.port, 128)) {
        error = service::CannotListenText(config_.listenAddress, config_.port, listener_);
        return false;
    }
    stopping_ = false;
    if (!acceptThread_.Start([this] { AcceptLoop(); }, kSessionStack)) {
        error = "cannot start the accept thread";
        listener_.Close();
        return false;
    }
    log_.Write("listening on " + config_.listenAddress + ":" + std::to_string(Port()));
    return true;
}

void RelayServer::Stop() {
    if (stopping_.exchange(true)) return;
    acceptThread_.Join();
    workers_.JoinAll();
    listener_.Close();
}

void RelayServer::AcceptLoop() {
    service::AcceptUntilStopped(
        listener_, stopping_, workers_, [this](platform::TcpSocket socket) { Take(std::move(socket)); },
        // Servers that went away leave their waiting connections half-closed: they are given back.
        [this] { (void)registry_.DropClosed(); });
}

void RelayServer::LogRefusal(const std::string& text) {
    const unsigned long n = ++refusals_;
    if (service::RefusalLogged(n)) log_.Write(text + " (refusal " + std::to_string(n) + " since start)");
}

void RelayServer::Take(platform::TcpSocket socket) {
    auto incoming = std::make_shared<Incoming>(Incoming{std::move(socket), {}});
    const std::string address = incoming->socket.PeerAddress();
    // One address cannot take every session with connections that never introduce themselves.
    incoming->place = waiting_.Enter(address, incoming->socket, config_.connectionsPerAddress);
    if (!incoming->place.Holds()) {
        LogRefusal("connection from " + address + " refused: too many that have not introduced themselves");
        return;
    }
    // Full: the connection that has waited longest for its introduction gives way. Sessions that
    // relay (or wait as a registered server) are never closed for a newcomer.
    if (workers_.Active() >= config_.maxSessions &&
        (workers_.Active() >= config_.maxSessions + kEndingSessions || !waiting_.CloseOldestBut(incoming->place))) {
        LogRefusal("connection refused: " + std::to_string(config_.maxSessions) + " sessions open");
        return;
    }
    const unsigned long number = ++count_;
    if (!workers_.Start([this, incoming, number] { Serve(*incoming, number); }, kSessionStack))
        log_.Write("cannot start a thread for a new connection");
}

void RelayServer::Serve(Incoming& incoming, unsigned long number) {
    platform::TcpSocket& socket = incoming.socket;
    const std::string who = "connection " + std::to_string(number);
    const int introMs = config_.introductionTimeoutSeconds * 1000;
    std::vector<std::uint8_t> frame(kIdentifierFrameHeader);
    if (!ReadExact(socket, frame.data(), kIdentifierFrameHeader, introMs)) {
        log_.Write(who + ": no introduction, closed");
        return;
    }
    const std::size_t length = IdentifierFrameLength(frame);
    if (length == 0) {
        log_.Write(who + ": not an identifier frame, closed");
        return;
    }
    frame.resize(length);
    if (!ReadExact(socket, frame.data() + kIdentifierFrameHeader, length - kIdentifierFrameHeader, introMs)) {
        log_.Write(who + ": incomplete introduction, closed");
        return;
    }
    const auto parsed = ParseIdentifierFrame(frame, relayCipher_);
    if (!parsed) {
        log_.Write(who + ": identifier frame refused, closed");
        return;
    }
    // Introduced: from here on the socket may move, and the connection is no longer one to close
    // for a newcomer.
    incoming.place.Leave();
    if (parsed->role == FrameRole::Server) {
        const RegistrationPins::Decision pin = pins_.Check(parsed->identifier, parsed->secret);
        const RegistrationPins::Verdict verdict = pin.verdict;
        if (verdict == RegistrationPins::Verdict::NotWritten) {
            log_.Write(who + ": registration of " + parsed->identifier + " refused: " + pin.writeError);
            return;
        }
        if (verdict == RegistrationPins::Verdict::Refused) {
            log_.Write(who + ": registration of " + parsed->identifier + " refused: not the secret it was pinned with");
            return;
        }
        if (!registry_.HasRoomFor(parsed->identifier)) {
            log_.Write(who + ": registration of " + parsed->identifier + " refused: " +
                       std::to_string(config_.maxRegistrations) + " registrations wait already");
            return;
        }
        if (!SendExact(socket, kServerRegistered)) return;
        if (!registry_.Add(parsed->identifier, std::move(socket))) {
            log_.Write(who + ": registration of " + parsed->identifier + " dropped: the relay is full");
            return;
        }
        log_.Write(who + ": server of " + parsed->identifier + (verdict == RegistrationPins::Verdict::Pinned ? " registered and pinned" : " registered"));
        return;
    }
    Relay(std::move(socket), parsed->identifier, who);
}

std::optional<platform::TcpSocket> RelayServer::FindServer(const std::string& identifier, const std::string& who) {
    // A registered connection that cannot take the note has gone: try the next.
    while (auto server = registry_.Take(identifier)) {
        if (SendExact(*server, kServerPaired)) return server;
    }
    if (const StaticServer* s = config_.FindServer(identifier)) {
        platform::TcpSocket direct;
        if (direct.Create() && direct.StartConnect(s->address, s->port) && direct.WaitConnected(kConnectLimitMs))
            return direct;
        log_.Write(who + ": server " + s->address + ":" + std::to_string(s->port) + " does not answer");
    }
    return std::nullopt;
}

void RelayServer::Relay(platform::TcpSocket client, const std::string& identifier, const std::string& who) {
    auto server = FindServer(identifier, who);
    if (!server) {
        log_.Write(who + ": no server for identifier " + identifier + ", closed");
        return;
    }
    if (!SendExact(client, kClientAccepted)) return;
    log_.Write(who + ": relaying to the server of " + identifier);
    const ForwardResult moved = Forward(client, *server, config_.idleTimeoutSeconds * 1000, stopping_);
    log_.Write(who + ": ended, " + std::to_string(moved.toSecond) + " bytes to the server, " +
               std::to_string(moved.toFirst) + " to the client");
}

}  // namespace quillet::relay
