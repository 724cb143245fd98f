#pragma once
// The web service's HTTPS server: cpp-httplib parses requests and routes them; accepting, the
// per-address limit and TLS are ours, so that a connection is counted and can be refused before
// it costs a TLS handshake or a worker. A connection gets a worker only once its peer has sent
// something; one that stays silent past the time-out is closed by the accept thread, so idle
// connections hold no worker at all. Routes are added through httplib::Server before Start.

#include "platform/socket.h"
#include "services/common/address_count.h"
#include "services/web/tls_context.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::web {

class NewestFirstQueue;

struct HttpsLimits {
    int timeoutSeconds = 5;         // the handshake, each read and each write, and keep-alive
    int workerThreads = 32;         // connections served at once
    int connectionsPerAddress = 8;  // open connections of one source address, queued ones included
};

class HttpsServer : public httplib::Server {
public:
    // tls outlives the object.
    HttpsServer(const TlsContext& tls, HttpsLimits limits);
    ~HttpsServer() override;  // stops
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Binds a dotted IPv4 address (port 0 picks a free one); false when it cannot.
    [[nodiscard]] bool Bind(const std::string& address, std::uint16_t port);
    [[nodiscard]] std::uint16_t Port() const { return listener_.Port(); }
    // After a failed Bind: why it failed.
    [[nodiscard]] const platform::TcpListener& Listener() const { return listener_; }
    // Accepts and serves on threads of its own until Stop.
    void Start();
    // Ends accepting, lets every worker finish within a stop poll and joins them.
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    using Held = std::pair<platform::TcpSocket, service::AddressCount::Ticket>;
    // Accepted, and nothing received from the peer yet.
    struct Silent {
        std::shared_ptr<Held> held;
        Clock::time_point since;
    };

    void AcceptLoop();
    void AcceptWaiting(std::vector<Silent>& silent);
    void ToWorker(std::shared_ptr<Held> held);
    void Serve(platform::TcpSocket& socket);

    const TlsContext& tls_;
    HttpsLimits limits_;
    platform::TcpListener listener_;
    service::AddressCount sources_;
    std::atomic<bool> stopping_{false};
    std::unique_ptr<NewestFirstQueue> pool_;
    std::thread acceptThread_;
};

}  // namespace quillet::web
