#include "client/sync/web_address_resolver.h"

#include "protocol/relay_route.h"

namespace quillet::sync {

void WebAddressResolver::ResolveServerAddress(ClientSettings& settings) {
    protocol::ResolveServerAddress(web_, site_, settings.serverAddress, settings.resolvedServerAddress);
}

}  // namespace quillet::sync
