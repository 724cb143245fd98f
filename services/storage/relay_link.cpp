#include "services/storage/relay_link.h"

#include "platform/system_error.h"
#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/wire_codes.h"
#include "services/storage/server_log.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace quillet::storage {
namespace {

constexpr std::size_t kStack = 256 * 1024;

constexpr auto kRegistered = protocol::FixedReply(protocol::command::kRelayRegister,
                                                  protocol::status::Bytes(protocol::status::kAcknowledged));
constexpr auto kPaired = protocol::FixedReply<0>(protocol::command::kRelayPaired, {});

enum class Answer { Expected, Other, Closed, None };

template <std::size_t N>
Answer ReadAnswer(platform::TcpSocket& s, const std::array<std::uint8_t, N>& expected, int timeoutMs) {
    std::array<std::uint8_t, N> got{};
    std::size_t have = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (have < N) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !s.WaitReadable(static_cast<int>(left.count()))) return Answer::None;
        const platform::IoResult r = s.Receive(got.data() + have, N - have);
        if (r.kind == platform::IoResult::Kind::Done) have += r.count;
        else if (r.kind == platform::IoResult::Kind::PeerClosed) return Answer::Closed;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return Answer::Other;
    }
    return got == expected ? Answer::Expected : Answer::Other;
}

std::string ConnectFailureText(const platform::TcpSocket& s, int waitedMs) {
    const int error = s.LastSystemError();
    if (error == 0) return "no answer within " + std::to_string(waitedMs / 1000) + " s";
    if (error == platform::kHostNameNotFound) return "the host name has no address";
    return platform::SystemErrorText(error);
}

}  // namespace

RelayLink::RelayLink(RelayLinkSettings settings, const ServerTiming& timing, const SiteSettings& site, ServerLog& log,
                     Serve serve)
    : settings_(std::move(settings)), timing_(timing), site_(site), log_(log), serve_(std::move(serve)) {}

RelayLink::~RelayLink() { Stop(); }

bool RelayLink::Start() {
    return thread_.Start([this] { Run(); }, kStack);
}

void RelayLink::Stop() {
    stopping_.Set();
    thread_.Join();
}

void RelayLink::Pause(int ms) { (void)stopping_.WaitFor(ms); }

RelayLink::Registration RelayLink::Register() {
    platform::TcpSocket s;
    if (!s.Create()) return {std::nullopt, "cannot make a socket: " + platform::SystemErrorText(s.LastSystemError())};
    if (!s.StartConnect(settings_.relayAddress, settings_.relayPort) || !s.WaitConnected(timing_.relayConnectMs))
        return {std::nullopt, "cannot connect: " + ConnectFailureText(s, timing_.relayConnectMs)};
    CRijndael relayCipher;
    relayCipher.SetKeyText(protocol::RelayKeyText(site_));
    const auto frame = protocol::RelayRegistrationFrame(settings_.machineIdentifier, settings_.secret, relayCipher);
    if (frame.empty()) return {std::nullopt, "the machine identifier or the registration secret cannot be sent"};
    std::size_t sent = 0;
    while (sent < frame.size()) {
        if (!s.WaitWritable(timing_.relayConnectMs)) return {std::nullopt, "the relay takes no data"};
        const platform::IoResult r = s.Send(frame.data() + sent, frame.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return {std::nullopt, "the connection broke while registering"};
    }
    switch (ReadAnswer(s, kRegistered, timing_.relayReplyMs)) {
        case Answer::Expected: return {std::move(s), {}};
        case Answer::Closed:
            // The relay says why only in its own log.
            return {std::nullopt, "the relay closed the registration: it refuses this server (its log names the "
                                  "cause: another secret pinned for this identifier, pins it cannot write, or "
                                  "it is full)"};
        case Answer::None: return {std::nullopt, "the relay did not answer within " + std::to_string(timing_.relayReplyMs / 1000) + " s"};
        case Answer::Other: break;
    }
    return {std::nullopt, "the relay's answer is not a registration (is " + settings_.relayAddress + ":" +
                              std::to_string(settings_.relayPort) + " a Quillet relay?)"};
}

void RelayLink::Run() {
    const std::string where = settings_.relayAddress + ":" + std::to_string(settings_.relayPort);
    std::vector<platform::TcpSocket> waiting;
    int pause = timing_.relayFirstPauseMs;
    std::string reported;  // the failure last logged: a new cause is logged, a repeated one not
    while (!stopping_.IsSet()) {
        while (static_cast<int>(waiting.size()) < settings_.connections && !stopping_.IsSet()) {
            Registration r = Register();
            if (!r.socket) {
                if (r.failure != reported)
                    log_.Write(LogLevel::Warning, "cannot register with the relay at " + where + ": " + r.failure +
                                                      "; trying again");
                reported = r.failure;
                Pause(pause);
                pause = std::min(pause * 2, timing_.relayLongestPauseMs);
                break;
            }
            if (!reported.empty()) log_.Write(LogLevel::Info, "registered with the relay at " + where);
            reported.clear();
            pause = timing_.relayFirstPauseMs;
            waiting.push_back(std::move(*r.socket));
        }
        if (waiting.empty()) continue;
        std::vector<platform::PollRequest> requests;
        for (const auto& s : waiting) requests.push_back({&s, true, false});
        if (!platform::PollSockets(requests, timing_.relayPollMs)) continue;
        std::vector<platform::TcpSocket> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!requests[i].readable) {
                still.push_back(std::move(waiting[i]));
                continue;
            }
            // The relay speaks on a waiting connection only to say that a client is there; anything
            // else (or the end of the stream) means the connection is gone.
            if (ReadAnswer(waiting[i], kPaired, timing_.relayReplyMs) == Answer::Expected) serve_(std::move(waiting[i]));
        }
        waiting = std::move(still);
    }
}

}  // namespace quillet::storage
