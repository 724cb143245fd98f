#include "services/storage/relay_link.h"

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

template <std::size_t N>
bool ReadAnswer(platform::TcpSocket& s, const std::array<std::uint8_t, N>& expected, int timeoutMs) {
    std::array<std::uint8_t, N> got{};
    std::size_t have = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (have < N) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !s.WaitReadable(static_cast<int>(left.count()))) return false;
        const platform::IoResult r = s.Receive(got.data() + have, N - have);
        if (r.kind == platform::IoResult::Kind::Done) have += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return false;
    }
    return got == expected;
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

std::optional<platform::TcpSocket> RelayLink::Register() {
    platform::TcpSocket s;
    if (!s.Create() || !s.StartConnect(settings_.relayAddress, settings_.relayPort) || !s.WaitConnected(timing_.relayConnectMs))
        return std::nullopt;
    CRijndael relayCipher;
    relayCipher.SetKeyText(protocol::RelayKeyText(site_));
    const auto frame = protocol::RelayRegistrationFrame(settings_.machineIdentifier, settings_.secret, relayCipher);
    if (frame.empty()) return std::nullopt;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        if (!s.WaitWritable(timing_.relayConnectMs)) return std::nullopt;
        const platform::IoResult r = s.Send(frame.data() + sent, frame.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return std::nullopt;
    }
    if (!ReadAnswer(s, kRegistered, timing_.relayReplyMs)) return std::nullopt;
    return s;
}

void RelayLink::Run() {
    const std::string where = settings_.relayAddress + ":" + std::to_string(settings_.relayPort);
    std::vector<platform::TcpSocket> waiting;
    int pause = timing_.relayFirstPauseMs;
    bool reportedDown = false;
    while (!stopping_.IsSet()) {
        while (static_cast<int>(waiting.size()) < settings_.connections && !stopping_.IsSet()) {
            auto s = Register();
            if (!s) {
                if (!reportedDown) log_.Write(LogLevel::Warning, "cannot register with the relay at " + where);
                reportedDown = true;
                Pause(pause);
                pause = std::min(pause * 2, timing_.relayLongestPauseMs);
                break;
            }
            if (reportedDown) log_.Write(LogLevel::Info, "registered with the relay at " + where);
            reportedDown = false;
            pause = timing_.relayFirstPauseMs;
            waiting.push_back(std::move(*s));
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
            if (ReadAnswer(waiting[i], kPaired, timing_.relayReplyMs)) serve_(std::move(waiting[i]));
        }
        waiting = std::move(still);
    }
}

}  // namespace quillet::storage
