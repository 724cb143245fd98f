#pragma once
// A relay on 127.0.0.1 between a client and a server that counts round trips: on each connection
// it takes the client's bytes up to the next reply of the server as one turn, and splits the
// turns of request frames into their command codes (a batch's own frames, after its opening
// request, are not split). A turn whose answer the client waits for is one round trip; the
// connect is one more. It can also shut
// every connection after the first at once, as a server that lets no second one in would.

#include "platform/mutex.h"
#include "platform/socket.h"
#include "protocol/request_frames.h"
#include "protocol/wire_codes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace quillet::test {

class CountingProxy {
public:
    struct Turn {
        std::vector<std::uint8_t> codes;  // the request frames the turn began with, in order
        std::uint64_t order = 0;          // when it began, counted over every connection
    };
    // What becomes of every connection after the first: passed, shut at once, or (the second
    // connection only) shut as soon as its first batch opens.
    enum class Others { Pass, Refuse, BreakInFirstBatch };

    CountingProxy(std::uint16_t serverPort, Others others = Others::Pass) : others_(others) {
        listening_ = listener_.Listen("127.0.0.1", 0, 32);
        thread_ = std::thread([this, serverPort] { Run(serverPort); });
    }
    ~CountingProxy() {
        stop_.store(true);
        thread_.join();
    }
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    [[nodiscard]] bool Listening() const { return listening_; }
    [[nodiscard]] std::uint16_t Port() const { return listener_.Port(); }
    // The turns of each connection relayed, in the order they were accepted.
    [[nodiscard]] std::vector<std::vector<Turn>> Connections() const {
        platform::MutexLock lock(mutex_);
        std::vector<std::vector<Turn>> out;
        for (const auto& link : links_) out.push_back(link->turns);
        return out;
    }
    [[nodiscard]] int Accepted() const { return accepted_.load(); }

private:
    struct Link {
        platform::TcpSocket client, server;
        std::vector<Turn> turns;
        bool serverSpoke = true;  // the next client bytes begin a turn
        bool splitting = true;    // still request frames (not inside a batch)
        std::vector<std::uint8_t> partial;  // client bytes of a frame not yet whole
        bool open = true;
        bool breakInBatch = false;  // shut once its first batch has opened
    };

    void Run(std::uint16_t serverPort) {
        // Bounded by the stop flag and a deadline: a test never hangs on its proxy.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
            std::vector<platform::PollRequest> requests(1);
            requests[0].listener = &listener_;
            requests[0].wantRead = true;
            {
                platform::MutexLock lock(mutex_);
                for (const auto& link : links_) {
                    platform::PollRequest r{};
                    r.socket = &link->client;
                    r.wantRead = link->open;
                    requests.push_back(r);
                    r.socket = &link->server;
                    requests.push_back(r);
                }
            }
            if (!platform::PollSockets(requests, 20)) continue;
            if (requests[0].readable) Accept(serverPort);
            platform::MutexLock lock(mutex_);
            for (std::size_t i = 0; i < links_.size() && 2 + 2 * i < requests.size(); ++i) {
                Link& link = *links_[i];
                if (!link.open) continue;
                if (requests[1 + 2 * i].readable && !Pass(link, true)) Shut(link);
                if (link.open && requests[2 + 2 * i].readable && !Pass(link, false)) Shut(link);
            }
        }
    }

    void Accept(std::uint16_t serverPort) {
        std::optional<platform::TcpSocket> client = listener_.Accept(0);
        if (!client) return;
        const int n = accepted_.fetch_add(1);
        if (n > 0 && others_ == Others::Refuse) {
            client->Close();
            return;
        }
        auto link = std::make_unique<Link>();
        link->client = std::move(*client);
        link->breakInBatch = n == 1 && others_ == Others::BreakInFirstBatch;
        if (!link->server.Create() || !link->server.StartConnect("127.0.0.1", serverPort) ||
            !link->server.WaitConnected(2000))
            return;
        platform::MutexLock lock(mutex_);
        links_.push_back(std::move(link));
    }

    static void Shut(Link& link) {
        link.open = false;
        link.client.Shutdown();
        link.server.Shutdown();
    }

    // Relays what one side has; false once its stream has ended.
    bool Pass(Link& link, bool fromClient) {
        std::uint8_t buffer[65536];
        platform::TcpSocket& from = fromClient ? link.client : link.server;
        const platform::IoResult r = from.Receive(buffer, sizeof buffer);
        if (r.kind == platform::IoResult::Kind::WouldBlock) return true;
        if (r.kind != platform::IoResult::Kind::Done || r.count == 0) return false;
        if (fromClient) Note(link, buffer, r.count);
        else link.serverSpoke = true;
        if (!SendAll(fromClient ? link.server : link.client, buffer, r.count)) return false;
        // The batch's opening request has gone on; its data never arrive.
        return !(link.breakInBatch && !link.splitting);
    }

    void Note(Link& link, const std::uint8_t* bytes, std::size_t count) {
        if (link.serverSpoke) {
            link.turns.push_back({{}, turnsBegun_++});
            link.serverSpoke = false;
        }
        if (!link.splitting) return;
        link.partial.insert(link.partial.end(), bytes, bytes + count);
        while (link.splitting && link.partial.size() >= 4) {
            const std::size_t length =
                protocol::RequestFrameLength(std::span<const std::uint8_t, 4>(link.partial.data(), 4));
            if (length == 0 || link.partial.size() < length) break;
            const std::uint8_t code = link.partial[2];
            link.turns.back().codes.push_back(code);
            link.partial.erase(link.partial.begin(), link.partial.begin() + static_cast<std::ptrdiff_t>(length));
            // What follows a batch's opening request is the batch's own framing.
            namespace command = protocol::command;
            if (code == command::kBatchPut || code == command::kBatchGet || code == command::kWatchChanges ||
                code == command::kBatchChanges || code == command::kTrashHistory || code == command::kDeltaPut ||
                code == command::kDeltaGet) {
                link.splitting = false;
                link.partial.clear();
            }
        }
    }

    static bool SendAll(platform::TcpSocket& to, const std::uint8_t* bytes, std::size_t count) {
        std::size_t sent = 0;
        while (sent < count) {
            if (!to.WaitWritable(2000)) return false;
            const platform::IoResult r = to.Send(bytes + sent, count - sent);
            if (r.kind == platform::IoResult::Kind::Failed) return false;
            sent += r.count;
        }
        return true;
    }

    const Others others_;
    platform::TcpListener listener_;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::uint64_t turnsBegun_ = 0;  // the relay's thread only
    mutable platform::Mutex mutex_;
    std::vector<std::unique_ptr<Link>> links_ GUARDED_BY(mutex_);
    std::thread thread_;
};

}  // namespace quillet::test
