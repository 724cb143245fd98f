#pragma once
// ClientRelay: the client's one relay route (relay branch of every connect, dynamic address
// refresh, web exchange) and the sync engine's web-exchange transfers built on it. Made once the
// configuration is read; every connection of the process, slot connections included, takes
// Route() as its route. Must outlive every connection and transfer thread that uses it.

#include "client/sync/relay_exchange_transfers.h"
#include "protocol/relay_route.h"

namespace quillet {
struct ClientSettings;
}

namespace quillet::sync {

class ClientRelay {
public:
    // site and shared must outlive the object; settings are read here only.
    ClientRelay(const SiteSettings& site, protocol::SharedValues& shared, const ClientSettings& settings);
    ClientRelay(const ClientRelay&) = delete;
    ClientRelay& operator=(const ClientRelay&) = delete;

    // At start-up, before any connection: sets the relay-active flag from ActivateRelayService
    // and, when it is on, asks the relay directory for the relay.
    void Start();

    [[nodiscard]] protocol::RelayRoute& Route() { return route_; }
    [[nodiscard]] WebExchangeTransfers& Exchange() { return exchange_; }

private:
    protocol::SharedValues& shared_;
    const bool activate_;
    protocol::RelayRoute route_;
    RelayExchangeTransfers exchange_;
};

}  // namespace quillet::sync
