#pragma once
// QuilletRelay's listening side. Every connection gets a thread of its own: it reads the
// identifier frame and either keeps a storage server's registered connection waiting, or pairs
// an introduced client with a server of its identifier (a registered connection first, then the
// static table) and forwards both ways. A session that stalls holds only its own thread.

#include "platform/small_thread.h"
#include "platform/worker_threads.h"
#include "platform/socket.h"
#include "services/relay/relay_config.h"
#include "services/relay/registration_pins.h"
#include "services/relay/relay_log.h"
#include "services/relay/server_registry.h"
#include "services/relay/waiting_introductions.h"
#include "shared/rijndael.h"

#include <atomic>
#include <memory>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::relay {

class RelayServer {
public:
    // log must outlive the server.
    RelayServer(RelayConfig config, const SiteSettings& site, RelayLog& log);
    ~RelayServer();  // stops
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Listens (port 0 picks a free one); false with error set when it cannot.
    [[nodiscard]] bool Start(std::string& error);
    [[nodiscard]] std::uint16_t Port() const { return listener_.Port(); }
    void Stop();
    [[nodiscard]] std::size_t WaitingServers(const std::string& identifier) const {
        return registry_.Waiting(identifier);
    }

private:
    // An accepted connection and, until it has introduced itself, its place among those waiting.
    struct Incoming {
        platform::TcpSocket socket;
        WaitingIntroductions::Place place;  // declared last: left before the socket goes
    };

    void AcceptLoop();
    void Take(platform::TcpSocket socket);
    void Serve(Incoming& incoming, unsigned long number);
    // Logs the refusal of a new connection when it is one of those logged (refusal_lines.h).
    void LogRefusal(const std::string& text);
    void Relay(platform::TcpSocket client, const std::string& identifier, const std::string& who);
    [[nodiscard]] std::optional<platform::TcpSocket> FindServer(const std::string& identifier,
                                                                const std::string& who);

    const RelayConfig config_;
    RelayLog& log_;
    CRijndael relayCipher_;  // keyed once; only decrypts afterwards, from any thread
    ServerRegistry registry_;
    RegistrationPins pins_;
    WaitingIntroductions waiting_;
    unsigned long refusals_ = 0;  // accept thread only
    std::atomic<bool> stopping_{false};
    unsigned long count_ = 0;  // accept thread only
    platform::TcpListener listener_;
    platform::SmallThread acceptThread_;
    platform::WorkerThreads workers_;
};

}  // namespace quillet::relay
