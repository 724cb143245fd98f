#pragma once
// RelayExchangeTransfers: the web-exchange way of the sync engine's transfers, carried by the
// client's relay route (its web service and relay service identifier).

#include "client/sync/web_exchange_transfers.h"

namespace quillet::protocol {
class RelayRoute;
}

namespace quillet::sync {

class RelayExchangeTransfers final : public WebExchangeTransfers {
public:
    // route must outlive the object; it serves every project thread at once.
    explicit RelayExchangeTransfers(protocol::RelayRoute& route) : route_(route) {}

    [[nodiscard]] bool Download(protocol::ServerConnection& connection, const std::string& folder,
                                const std::string& name, std::int64_t size, std::int64_t time,
                                const std::function<bool()>& mayReplace) override;
    [[nodiscard]] bool Upload(protocol::ServerConnection& connection, const std::string& folder,
                              const std::string& name, std::int64_t size, std::int64_t time,
                              const std::function<bool()>& unchanged) override;

private:
    protocol::RelayRoute& route_;
};

}  // namespace quillet::sync
