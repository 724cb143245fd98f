#include "services/storage/relay_link.h"

#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/wire_codes.h"
#include "services/storage/server_log.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

namespace quillet::storage {
namespace {

constexpr std::size_t kStack = 256 * 1024;
constexpr int kConnectMs = 5000;
constexpr int kReplyMs = 5000;
constexpr int kPollMs = 200;
constexpr int kFirstPauseMs = 1000;
constexpr int kLongestPauseMs = 30000;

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

RelayLink::RelayLink(RelayLinkSettings settings, const SiteSettings& site, ServerLog& log, Serve serve)
    : settings_(std::move(settings)), site_(site), log_(log), serve_(std::move(serve)) {}

RelayLink::~RelayLink() { Stop(); }

bool RelayLink::Start() {
    stopping_ = false;
    return thread_.Start([this] { Run(); }, kStack);
}

void RelayLink::Stop() {
    stopping_ = true;
    thread_.Join();
}

void RelayLink::Pause(int ms) {
    for (int waited = 0; waited < ms && !stopping_; waited += kPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

std::optional<platform::TcpSocket> RelayLink::Register() {
    platform::TcpSocket s;
    if (!s.Create() || !s.StartConnect(settings_.relayAddress, settings_.relayPort) || !s.WaitConnected(kConnectMs))
        return std::nullopt;
    CRijndael relayCipher;
    relayCipher.SetKeyText(protocol::RelayKeyText(site_));
    const auto frame = protocol::RelayRegistrationFrame(settings_.machineIdentifier, settings_.secret, relayCipher);
    if (frame.empty()) return std::nullopt;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        if (!s.WaitWritable(kConnectMs)) return std::nullopt;
        const platform::IoResult r = s.Send(frame.data() + sent, frame.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
        else if (r.kind != platform::IoResult::Kind::WouldBlock) return std::nullopt;
    }
    if (!ReadAnswer(s, kRegistered, kReplyMs)) return std::nullopt;
    return s;
}

void RelayLink::Run() {
    const std::string where = settings_.relayAddress + ":" + std::to_string(settings_.relayPort);
    std::vector<platform::TcpSocket> waiting;
    int pause = kFirstPauseMs;
    bool reportedDown = false;
    while (!stopping_) {
        while (static_cast<int>(waiting.size()) < settings_.connections && !stopping_) {
            auto s = Register();
            if (!s) {
                if (!reportedDown) log_.Write(LogLevel::Warning, "cannot register with the relay at " + where);
                reportedDown = true;
                Pause(pause);
                pause = std::min(pause * 2, kLongestPauseMs);
                break;
            }
            if (reportedDown) log_.Write(LogLevel::Info, "registered with the relay at " + where);
            reportedDown = false;
            pause = kFirstPauseMs;
            waiting.push_back(std::move(*s));
        }
        waiting_ = static_cast<int>(waiting.size());
        if (waiting.empty()) continue;
        std::vector<platform::PollRequest> requests;
        for (const auto& s : waiting) requests.push_back({&s, true, false});
        if (!platform::PollSockets(requests, kPollMs)) continue;
        std::vector<platform::TcpSocket> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!requests[i].readable) {
                still.push_back(std::move(waiting[i]));
                continue;
            }
            // The relay speaks on a waiting connection only to say that a client is there; anything
            // else (or the end of the stream) means the connection is gone.
            if (ReadAnswer(waiting[i], kPaired, kReplyMs)) serve_(std::move(waiting[i]));
        }
        waiting = std::move(still);
        waiting_ = static_cast<int>(waiting.size());
    }
}

}  // namespace quillet::storage
