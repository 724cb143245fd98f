#include "services/web/https_server.h"

#include "services/web/newest_first_queue.h"
#include "services/web/tls_connection.h"

#include <utility>

namespace quillet::web {
namespace {

// How soon the accept loop notices a stop while no connection comes.
constexpr int kAcceptPollMs = 200;
constexpr int kBacklog = 128;
constexpr int kAcceptBurst = 64;  // connections taken from the backlog in one turn
// httplib reads its own listening socket only as a running flag (an answer streamed from a
// content provider stops when it becomes invalid); it never listens, so it never closes it. Any
// valid-looking descriptor tells it that the server runs.
constexpr socket_t kRunning = 0;

// A TLS connection as the stream that httplib reads requests from and writes answers to.
class TlsStream final : public httplib::Stream {
public:
    TlsStream(TlsConnection& tls, std::string peer, int timeoutMs) : tls_(tls), peer_(std::move(peer)), timeoutMs_(timeoutMs) {}

    bool is_readable() const override { return tls_.WaitReadable(timeoutMs_); }
    bool is_writable() const override { return tls_.WaitWritable(timeoutMs_); }
    ssize_t read(char* ptr, size_t size) override { return tls_.Read(ptr, size, timeoutMs_); }
    ssize_t write(const char* ptr, size_t size) override { return tls_.Write(ptr, size, timeoutMs_); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_;
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip.clear();
        port = 0;
    }
    // httplib does not reach the socket on the server's side; ours is not its to touch.
    socket_t socket() const override { return INVALID_SOCKET; }

private:
    TlsConnection& tls_;
    std::string peer_;
    int timeoutMs_;
};

}  // namespace

HttpsServer::HttpsServer(const TlsContext& tls, HttpsLimits limits) : tls_(tls), limits_(limits) {
    set_read_timeout(limits_.timeoutSeconds, 0);
    set_write_timeout(limits_.timeoutSeconds, 0);
    set_keep_alive_timeout(limits_.timeoutSeconds);
}

HttpsServer::~HttpsServer() { Stop(); }

bool HttpsServer::Bind(const std::string& address, std::uint16_t port) { return listener_.Listen(address, port, kBacklog); }

void HttpsServer::Start() {
    // The workers take the newest connection first: a real request does not queue behind older
    // ones that only send slowly.
    pool_ = std::make_unique<NewestFirstQueue>(static_cast<std::size_t>(limits_.workerThreads));
    svr_sock_.store(kRunning);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void HttpsServer::Stop() {
    stopping_.store(true);
    svr_sock_.store(INVALID_SOCKET);
    if (acceptThread_.joinable()) acceptThread_.join();
    listener_.Close();
    if (pool_) {
        pool_->shutdown();
        pool_.reset();
    }
}

void HttpsServer::AcceptLoop() {
    const auto timeout = std::chrono::seconds(limits_.timeoutSeconds);
    std::vector<Silent> silent;
    std::vector<platform::PollRequest> requests;
    while (!stopping_.load()) {
        requests.assign(1, platform::PollRequest{});
        requests[0].listener = &listener_;
        requests[0].wantRead = true;
        for (const Silent& s : silent) {
            platform::PollRequest r;
            r.socket = &s.held->first;
            r.wantRead = true;
            requests.push_back(r);
        }
        (void)platform::PollSockets(requests, kAcceptPollMs);
        const auto now = Clock::now();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < silent.size(); ++i) {
            if (requests[i + 1].readable) ToWorker(std::move(silent[i].held));
            else if (now - silent[i].since < timeout) {
                if (kept != i) silent[kept] = std::move(silent[i]);
                ++kept;
            }
            // else: silent past the time-out, closed here with its place given back
        }
        silent.resize(kept);
        if (requests[0].readable) AcceptWaiting(silent);
    }
}

void HttpsServer::AcceptWaiting(std::vector<Silent>& silent) {
    // The first waits out the poll period when no descriptor is left, so that a full table
    // does not make the loop spin; the rest of a burst is taken without waiting.
    for (int taken = 0; taken < kAcceptBurst; ++taken) {
        std::optional<platform::TcpSocket> socket = listener_.Accept(taken == 0 ? kAcceptPollMs : 0);
        if (!socket) return;
        // Counted from here to its close: what one address opens beyond its share is closed at
        // once, before it costs a handshake or a worker.
        auto ticket = sources_.Admit(socket->PeerAddress(), limits_.connectionsPerAddress);
        if (!ticket.Holds()) continue;
        silent.push_back({std::make_shared<Held>(std::move(*socket), std::move(ticket)), Clock::now()});
    }
}

void HttpsServer::ToWorker(std::shared_ptr<Held> held) {
    pool_->enqueue([this, held] {
        Serve(held->first);
        held->first.Close();
        held->second.Release();
    });
}

void HttpsServer::Serve(platform::TcpSocket& socket) {
    if (stopping_.load()) return;
    const int timeoutMs = limits_.timeoutSeconds * 1000;
    TlsConnection tls(tls_, socket, stopping_);
    if (!tls.Accept(TlsConnection::Clock::now() + std::chrono::milliseconds(timeoutMs))) return;
    TlsStream stream(tls, socket.PeerAddress(), timeoutMs);
    for (std::size_t left = keep_alive_max_count_; left > 0 && !stopping_.load(); --left) {
        if (!tls.WaitReadable(static_cast<int>(keep_alive_timeout_sec_) * 1000)) return;
        bool closed = false;
        if (!process_request(stream, left == 1, closed, {})) return;
        if (closed) break;
    }
    tls.EndedCleanly();
}

}  // namespace quillet::web
