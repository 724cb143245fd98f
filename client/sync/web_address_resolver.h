#pragma once
// WebAddressResolver: the dynamic address lookup at start-up. A server address under the
// vendor's domain is asked of the vendor web service; every other address is used as configured.

#include "client/sync/server_address_resolver.h"
#include "protocol/web_client.h"

namespace quillet::sync {

class WebAddressResolver final : public ServerAddressResolver {
public:
    // site must outlive the resolver.
    explicit WebAddressResolver(const SiteSettings& site) : site_(site), web_(site) {}

    // A failed lookup keeps settings.resolvedServerAddress as it was.
    void ResolveServerAddress(ClientSettings& settings) override;

private:
    const SiteSettings& site_;
    protocol::WebClient web_;
};

}  // namespace quillet::sync
