#pragma once
// The web-exchange way of a transfer (the relay's largest files), as the sync engine calls it.
// RelayExchangeTransfers implements it with the client's relay route.

#include <cstdint>
#include <functional>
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
    // mayReplace, when given, is asked right before the received file takes the local file's
    // place, as for an inline download. An upload the server refuses (no room, no write access)
    // counts as handled: true. unchanged, when given, is asked once the file has been copied for
    // sending: false drops it for this cycle (see protocol/upload.h).
    [[nodiscard]] virtual bool Download(protocol::ServerConnection& connection, const std::string& folder,
                                        const std::string& name, std::int64_t size, std::int64_t time,
                                        const std::function<bool()>& mayReplace) = 0;
    [[nodiscard]] virtual bool Upload(protocol::ServerConnection& connection, const std::string& folder,
                                      const std::string& name, std::int64_t size, std::int64_t time,
                                      const std::function<bool()>& unchanged) = 0;
};

}  // namespace quillet::sync
