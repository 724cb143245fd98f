#pragma once
// The server address as configured: a host name or an address that connections resolve
// themselves. Used while the client has no dynamic-address lookup.

#include "client/sync/server_address_resolver.h"

namespace quillet::sync {

class PlainAddressResolver final : public ServerAddressResolver {
public:
    void ResolveServerAddress(ClientSettings& settings) override {
        settings.resolvedServerAddress = settings.serverAddress;
    }
};

}  // namespace quillet::sync
