#pragma once
// The web-exchange way of a transfer (the relay's largest files), as the sync engine calls it.
// Implemented with the relay and web service; until then SyncContext holds none.

#include <cstdint>
#include <string>

namespace quillet::protocol {
class ServerConnection;
}

namespace quillet::sync {

class WebExchangeTransfers {
public:
    virtual ~WebExchangeTransfers() = default;
    // Both run on the project's own connection and return when the transfer has ended. time is
    // the Windows file time of the list entry (download) or of the local file (upload).
    [[nodiscard]] virtual bool Download(protocol::ServerConnection& connection, const std::string& folder,
                                        const std::string& name, std::int64_t size, std::int64_t time) = 0;
    [[nodiscard]] virtual bool Upload(protocol::ServerConnection& connection, const std::string& folder,
                                      const std::string& name, std::int64_t size, std::int64_t time) = 0;
};

}  // namespace quillet::sync
