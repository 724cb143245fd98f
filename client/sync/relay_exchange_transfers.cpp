#include "client/sync/relay_exchange_transfers.h"

#include "protocol/download.h"
#include "protocol/relay_route.h"

namespace quillet::sync {

bool RelayExchangeTransfers::Download(protocol::ServerConnection& connection, const std::string& folder,
                                      const std::string& name, std::int64_t size, std::int64_t time,
                                      const std::function<bool()>& mayReplace) {
    // DownloadFile asks the connection's route for the exchange leg: route_ is that route.
    return protocol::DownloadFile(connection, {.folder = folder, .name = name, .size = size, .time = time,
                                               .way = protocol::DownloadWay::WebExchange, .mayReplace = mayReplace});
}

bool RelayExchangeTransfers::Upload(protocol::ServerConnection& connection, const std::string& folder,
                                    const std::string& name, std::int64_t size, std::int64_t time,
                                    const std::function<bool()>& unchanged) {
    // A full disc on the server is no "handled" refusal: the file still has to reach it.
    const protocol::UploadResult r = route_.UploadViaExchange(connection, folder, name, time, size, unchanged);
    return r == protocol::UploadResult::Succeeded || r == protocol::UploadResult::Refused;
}

}  // namespace quillet::sync
