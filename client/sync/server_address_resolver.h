#pragma once
// The dynamic-address lookup that turns the configured server address into the one connections
// use. ReadConfiguration calls it once, after the client-wide values are read.

#include "client/sync/client_settings.h"

namespace quillet {

class ServerAddressResolver {
public:
    virtual ~ServerAddressResolver() = default;
    // Sets settings.resolvedServerAddress from settings.serverAddress (and may keep its previous
    // value when the lookup fails). Called on the thread that reads the configuration.
    virtual void ResolveServerAddress(ClientSettings& settings) = 0;
};

}  // namespace quillet
