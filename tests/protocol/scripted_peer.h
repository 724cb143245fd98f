#pragma once
// A scripted server on 127.0.0.1 for protocol tests: a thread accepts connections and plays a
// script that reads the requests it expects and writes the replies a test wants, including the
// faults a real server never makes. The script records what it saw; the test checks it after
// Join().

#include "platform/mutex.h"
#include "platform/socket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::protocol::test {

using Bytes = std::vector<std::uint8_t>;

// The server side of one accepted connection.
class PeerLink {
public:
    explicit PeerLink(platform::TcpSocket socket) : socket_(std::move(socket)) {}

    // Reads exactly count bytes within timeoutMs; fewer when the time runs out or the peer closes.
    Bytes Read(std::size_t count, int timeoutMs = 5000) {
        Bytes out(count);
        std::size_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got < count) {
            auto r = socket_.Receive(out.data() + got, count - got);
            if (r.kind == platform::IoResult::Kind::Done) {
                got += r.count;
                continue;
            }
            if (r.kind != platform::IoResult::Kind::WouldBlock) break;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !socket_.WaitReadable(static_cast<int>(left))) break;
        }
        out.resize(got);
        return out;
    }
    // A short request frame: header, then N + 1 bytes.
    Bytes ReadShortFrame(int timeoutMs = 5000) {
        Bytes head = Read(4, timeoutMs);
        if (head.size() < 4) return head;
        Bytes rest = Read(head[3] + 1u, timeoutMs);
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }
    // Any client request: a 512-byte long frame (codes 0x22, 0x32, 0x34, 0x35), a 64042-byte
    // upload block (0x33 with N = 5) or a short frame.
    Bytes ReadRequest(int timeoutMs = 5000) {
        Bytes head = Read(4, timeoutMs);
        if (head.size() < 4) return head;
        const std::uint8_t code = head[2];
        std::size_t more = head[3] + 1u;
        if (code == 0x22 || code == 0x32 || code == 0x34 || code == 0x35) more = 512 - 4;
        if (code == 0x33 && head[3] == 5) more = 64042 - 4;
        Bytes rest = Read(more, timeoutMs);
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }
    bool Write(const Bytes& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            auto r = socket_.Send(bytes.data() + sent, bytes.size() - sent);
            if (r.kind == platform::IoResult::Kind::Done) {
                sent += r.count;
            } else if (r.kind != platform::IoResult::Kind::WouldBlock || !socket_.WaitWritable(5000)) {
                return false;
            }
        }
        return true;
    }
    // The script's own pacing (a slow server); never the code under test.
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // true when the client has sent nothing more within timeoutMs (or has closed); consumes at
    // most one byte.
    bool Quiet(int timeoutMs) {
        if (!socket_.WaitReadable(timeoutMs)) return true;
        std::uint8_t b;
        return socket_.Receive(&b, 1).kind != platform::IoResult::Kind::Done;
    }
    void Close() {
        socket_.Shutdown();
        socket_.Close();
    }

private:
    platform::TcpSocket socket_;
};

class ScriptedPeer {
public:
    using Script = std::function<void(PeerLink&, ScriptedPeer&)>;

    // Plays script on each of `connections` accepted connections in turn.
    explicit ScriptedPeer(Script script, int connections = 1) {
        ok_ = listener_.Listen("127.0.0.1", 0);
        thread_ = std::thread([this, script, connections] {
            for (int i = 0; i < connections; ++i) {
                auto s = listener_.Accept(10000);
                if (!s) {
                    Note("no connection");
                    return;
                }
                PeerLink link(std::move(*s));
                script(link, *this);
            }
        });
    }
    ~ScriptedPeer() { Join(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    [[nodiscard]] bool Listening() const { return ok_; }
    [[nodiscard]] std::uint16_t Port() const { return listener_.Port(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    // Script-side record of what happened, for the test to check.
    void Note(std::string text) {
        platform::MutexLock lock(mutex_);
        notes_.push_back(std::move(text));
    }
    void Keep(Bytes bytes) {
        platform::MutexLock lock(mutex_);
        received_.push_back(std::move(bytes));
    }
    std::vector<std::string> Notes() {
        platform::MutexLock lock(mutex_);
        return notes_;
    }
    std::vector<Bytes> Received() {
        platform::MutexLock lock(mutex_);
        return received_;
    }

private:
    platform::TcpListener listener_;
    bool ok_ = false;
    std::thread thread_;
    platform::Mutex mutex_;
    std::vector<std::string> notes_ GUARDED_BY(mutex_);
    std::vector<Bytes> received_ GUARDED_BY(mutex_);
};

// A reply frame 0xCC 0x33 code N data checksum.
inline Bytes ReplyFrame(std::uint8_t code, const Bytes& data) {
    Bytes f = {0xCC, 0x33, code, static_cast<std::uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    std::uint8_t x = 0;
    for (auto b : f) x ^= b;
    f.push_back(x);
    return f;
}

}  // namespace quillet::protocol::test
