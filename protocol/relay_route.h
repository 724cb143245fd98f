#pragma once
// RelayRoute: the client's way to the server while the relay service is active, and the dynamic
// address lookup. Set as ServerConnection::route on every connection of a client whose
// configuration says ActivateRelayService (the lookup is useful without the relay too). One
// object serves all connections of the process; every member may be called from any thread.

#include "platform/mutex.h"
#include "protocol/connect_route.h"
#include "protocol/upload.h"
#include "protocol/web_client.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::protocol {

class SharedValues;

// The dynamic address lookup for one configured address. resolved keeps its value when the
// lookup request fails; it becomes the configured address when no lookup applies.
void ResolveServerAddress(const WebClient& web, const SiteSettings& site, const std::string& configured,
                          std::string& resolved);
// A relay-port reply as a port: its leading decimal digits, 0 when there are none or the value is
// not a port.
[[nodiscard]] std::uint16_t ParseRelayPort(const std::string& text);

class RelayRoute final : public ConnectRoute {
public:
    // identifier: the relay service identifier (upper case), also the identifier of every web
    // request. site and shared must outlive the route.
    RelayRoute(const SiteSettings& site, SharedValues& shared, std::string identifier,
               std::string configuredServerAddress);

    // Clears relay address and port, then asks the relay directory for both.
    void LookUpRelay();
    [[nodiscard]] std::string RelayAddress() const;
    [[nodiscard]] std::uint16_t RelayPort() const;

    bool ConnectViaRelay(ServerConnection& connection, CSocketClass& socket, const ProjectLink& project,
                         SessionRole role) override;
    // Updates the shared resolved server address.
    void ResolveServerAddress() override;
    bool DownloadViaExchange(ServerConnection& connection, const std::string& name, std::int64_t size,
                             int slot) override;
    // The web-exchange upload on connection (slot 0): see web_exchange.h.
    [[nodiscard]] UploadResult UploadViaExchange(ServerConnection& connection, const std::string& folder,
                                                 const std::string& name, std::int64_t time,
                                                 std::int64_t size, const std::function<bool()>& unchanged = {});

private:
    const SiteSettings& site_;
    SharedValues& shared_;
    const std::string identifier_;
    const std::string configured_;
    WebClient web_;
    mutable platform::Mutex mutex_;
    std::string relayAddress_ GUARDED_BY(mutex_);
    std::uint16_t relayPort_ GUARDED_BY(mutex_) = 0;
};

}  // namespace quillet::protocol
