#include "client/sync/client_relay.h"

#include "client/sync/client_settings.h"
#include "protocol/shared_values.h"

namespace quillet::sync {

ClientRelay::ClientRelay(const SiteSettings& site, protocol::SharedValues& shared, const ClientSettings& settings)
    : shared_(shared),
      activate_(settings.activateRelayService),
      route_(site, shared, settings.relayServiceIdentifier, settings.serverAddress),
      exchange_(route_) {}

void ClientRelay::Start() {
    shared_.relayActive.store(activate_);
    if (activate_) route_.LookUpRelay();
}

}  // namespace quillet::sync
