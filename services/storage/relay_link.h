#pragma once
// The storage server's side of the relay: a server behind a home router cannot be reached from
// outside, so it keeps a few connections open to the relay, each registered under its machine
// identifier (frame 0x63 sealed under the relay key, answered 0xCC 0x33). When the relay pairs a
// client with one of them it sends the note 0x64; from then on the connection carries an ordinary
// client session and is handed to the server, and a fresh one is registered in its place.
// Dropped connections are replaced, with a growing pause while the relay cannot be reached.

#include "platform/small_thread.h"
#include "platform/socket.h"
#include "platform/stop_signal.h"
#include "services/storage/server_timing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::storage {

class ServerLog;

struct RelayLinkSettings {
    std::string relayAddress;
    std::uint16_t relayPort = 0;
    int connections = 2;
    std::string machineIdentifier;
    std::string secret;  // the registration secret the relay pins to our identifier
};

class RelayLink {
public:
    using Serve = std::function<void(platform::TcpSocket socket)>;
    // site and log must outlive the link; serve is called on the link's thread.
    RelayLink(RelayLinkSettings settings, const ServerTiming& timing, const SiteSettings& site, ServerLog& log,
              Serve serve);
    ~RelayLink();  // stops
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    [[nodiscard]] bool Start();
    void Stop();

private:
    void Run();
    struct Registration {
        std::optional<platform::TcpSocket> socket;  // registered
        std::string failure;                        // else why not, in words for the log
    };
    [[nodiscard]] Registration Register();
    void Pause(int ms);

    const RelayLinkSettings settings_;
    const ServerTiming timing_;
    const SiteSettings& site_;
    ServerLog& log_;
    Serve serve_;
    platform::StopSignal stopping_;
    platform::SmallThread thread_;
};

}  // namespace quillet::storage
