// A party between our client and our server that holds no key and rewrites frames as they pass:
// whatever it makes of the feature announcement, the client takes no answer it changed, so it
// never sees a generation the server did not tell it (a counter set back to 0 once made a client
// take its server for a restored one).
#include "server_fixture.h"

#include "protocol/generation_file.h"
#include "protocol/peer_features.h"
#include "protocol/upload.h"

#include <atomic>
#include <functional>

namespace quillet::storage::test {
namespace {

using protocol::test::Bytes;
namespace feature = protocol::feature;

enum class Way { ToServer, ToClient };
// Rewrites one whole short frame (header, data, check byte) in place; it may change its length.
using Rewrite = std::function<void(Way, Bytes&)>;

// Takes one client on 127.0.0.1, connects it through to the server and relays both ways, handing
// every short frame to the rewrite first and fixing its length and check byte afterwards.
class FrameRewritingProxy {
public:
    FrameRewritingProxy(std::uint16_t serverPort, Rewrite rewrite) : rewrite_(std::move(rewrite)) {
        EXPECT_TRUE(listener_.Listen("127.0.0.1", 0));
        thread_ = std::thread([this, serverPort] { Run(serverPort); });
    }
    ~FrameRewritingProxy() {
        stop_.store(true);
        thread_.join();
    }
    FrameRewritingProxy(const FrameRewritingProxy&) = delete;
    FrameRewritingProxy& operator=(const FrameRewritingProxy&) = delete;
    std::uint16_t Port() const { return listener_.Port(); }

private:
    struct Side {
        platform::TcpSocket socket;
        Bytes pending;  // received, not yet a whole frame
    };

    void Run(std::uint16_t serverPort) {
        std::optional<platform::TcpSocket> client;
        for (int i = 0; i < 500 && !client && !stop_.load(); ++i) client = listener_.Accept(20);
        if (!client) return;
        Side fromClient{std::move(*client), {}}, fromServer;
        if (!fromServer.socket.Create() || !fromServer.socket.StartConnect("127.0.0.1", serverPort) ||
            !fromServer.socket.WaitConnected(2000))
            return;
        // Bounded by the stop flag and by a deadline: a test never hangs on its proxy.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
            platform::PollRequest requests[2];
            requests[0].socket = &fromClient.socket;
            requests[0].wantRead = true;
            requests[1].socket = &fromServer.socket;
            requests[1].wantRead = true;
            if (!platform::PollSockets(requests, 20)) continue;
            if (requests[0].readable && !Pass(fromClient, fromServer.socket, Way::ToServer)) return;
            if (requests[1].readable && !Pass(fromServer, fromClient.socket, Way::ToClient)) return;
        }
    }

    // Receives what is there and sends on every whole frame; false once the stream has ended.
    bool Pass(Side& from, platform::TcpSocket& to, Way way) {
        std::uint8_t buffer[4096];
        const platform::IoResult r = from.socket.Receive(buffer, sizeof buffer);
        if (r.kind == platform::IoResult::Kind::WouldBlock) return true;
        if (r.kind != platform::IoResult::Kind::Done) return false;
        from.pending.insert(from.pending.end(), buffer, buffer + r.count);
        // Short frames only (the open and the logout); anything else goes on as it came.
        while (from.pending.size() >= 5) {
            const bool shortFrame = (from.pending[0] == 0xAA && from.pending[1] == 0x55) ||
                                    (from.pending[0] == 0xCC && from.pending[1] == 0x33);
            const std::size_t length = shortFrame ? 5u + from.pending[3] : from.pending.size();
            if (from.pending.size() < length) break;
            Bytes frame(from.pending.begin(), from.pending.begin() + static_cast<std::ptrdiff_t>(length));
            from.pending.erase(from.pending.begin(), from.pending.begin() + static_cast<std::ptrdiff_t>(length));
            if (shortFrame) {
                rewrite_(way, frame);
                frame[3] = static_cast<std::uint8_t>(frame.size() - 5);
                std::uint8_t check = 0;
                for (std::size_t i = 0; i + 1 < frame.size(); ++i) check ^= frame[i];
                frame.back() = check;
            }
            if (!SendAll(to, frame)) return false;
        }
        return true;
    }

    static bool SendAll(platform::TcpSocket& to, const Bytes& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (!to.WaitWritable(2000)) return false;
            const platform::IoResult r = to.Send(bytes.data() + sent, bytes.size() - sent);
            if (r.kind == platform::IoResult::Kind::Failed) return false;
            sent += r.count;
        }
        return true;
    }

    platform::TcpListener listener_;
    Rewrite rewrite_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Where the fields of an answer to kAllKnown lie in the frame of the external-address reply.
struct AnswerPlaces {
    std::size_t features, counter, tag;
};
std::optional<AnswerPlaces> PlacesIn(const Bytes& frame) {
    const auto nul = std::find(frame.begin() + 4, frame.end(), std::uint8_t{0});
    if (nul == frame.end()) return std::nullopt;
    const std::size_t at = static_cast<std::size_t>(nul - frame.begin()) + 1 + 4;
    return AnswerPlaces{at, at + 4 + 16, at + 4 + 24};
}

class AnswerOnTheWayTest : public ServerFixture {};

TEST_F(AnswerOnTheWayTest, AnAnswerChangedOnTheWayIsTakenAsNone) {
    const auto answerFrame = [](Way way, const Bytes& frame) {
        return way == Way::ToClient && frame[0] == 0xCC && frame[2] == 0x64 && PlacesIn(frame);
    };
    struct Case {
        const char* name;
        Rewrite rewrite;
        bool answered;
    } cases[] = {
        {"passed as it came", [](Way, Bytes&) {}, true},
        {"counter set to 0",
         [&](Way way, Bytes& f) {
             if (!answerFrame(way, f)) return;
             const auto p = *PlacesIn(f);
             std::fill(f.begin() + static_cast<std::ptrdiff_t>(p.counter), f.begin() + static_cast<std::ptrdiff_t>(p.tag), 0);
         },
         false},
        {"tag and its bit taken off, as from a server before the tag",
         [&](Way way, Bytes& f) {
             if (!answerFrame(way, f)) return;
             const auto p = *PlacesIn(f);
             f[p.features + 3] &= static_cast<std::uint8_t>(~feature::kAuthenticatedAnswer);
             f.erase(f.begin() + static_cast<std::ptrdiff_t>(p.tag), f.end() - 1);
         },
         false},
        {"a bit of the filler changed toward the server",
         [](Way way, Bytes& f) {
             // The session-key request: 0xAA 0x55 0x10 N, three marker bytes, then the filler.
             if (way != Way::ToServer || f[2] != 0x10 || f.size() < 4 + 3 + 12 + 1) return;
             f[4 + 3 + 8 + 3] ^= static_cast<std::uint8_t>(feature::kFolderDeltaList);
         },
         false},
    };
    StartServer();
    {
        // One stored file, so that a counter set to 0 is a change.
        WriteFile(clientRoot / "a.txt", "alpha");
        auto c = LoggedIn();
        ASSERT_NE(protocol::UploadFile(
                      *c, {.folder = "RootFolder", .name = "a.txt", .time = 133000000000000000LL, .size = 5}),
                  protocol::UploadResult::Failed);
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
    const auto kept = protocol::ReadGenerationFile(data / "generation");
    ASSERT_EQ(kept.read, protocol::GenerationRead::Read);
    ASSERT_EQ(kept.generation.counter, 1u);
    const std::uint16_t serverPort = server->Port();
    for (Case& k : cases) {
        std::size_t warningsBefore = 0;
        for (const auto& line : sink.Logs()) warningsBefore += line.find("feature answer failed its check") != std::string::npos;
        FrameRewritingProxy proxy(serverPort, k.rewrite);
        shared.serverPort.store(proxy.Port());
        auto c = Client();
        c->session.announceFeatures = feature::kAllKnown;
        ASSERT_TRUE(Open(*c, "anna", "secret")) << k.name;
        EXPECT_EQ(shared.ExternalAddress(), "") << k.name;
        EXPECT_EQ(c->session.peerAnswer.has_value(), k.answered) << k.name;
        if (k.answered) {
            EXPECT_EQ(c->session.peerAnswer->generation, kept.generation) << k.name;
        }
        std::size_t warnings = 0;
        for (const auto& line : sink.Logs()) warnings += line.find("feature answer failed its check") != std::string::npos;
        EXPECT_EQ(warnings - warningsBefore, k.answered ? 0u : 1u) << k.name;
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
}

}  // namespace
}  // namespace quillet::storage::test
