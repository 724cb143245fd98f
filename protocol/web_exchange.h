#pragma once
// Files through the web exchange of the vendor web service, for sessions that go through the
// relay: the client uploads an encrypted package and announces it, or fetches the package the
// server has put there after "PrepareReceiveFile" with route 0xAA. Both run on the project's own
// connection and hold the session open with the keep-alive thread while the web transfer runs.

#include "protocol/announce_body.h"
#include "protocol/upload.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillet::protocol {

class ServerConnection;
class WebClient;

// Where the packages go: the web service's base address and the identifier of the server.
struct ExchangeSite {
    const WebClient& web;
    std::string webServiceUrl;
    std::string identifier;
};

// "AnnounceTransmitFile" (0x35). true when accepted; refused says why it was not, for lack of
// disk space or write access.
[[nodiscard]] bool AnnounceTransmitFile(ServerConnection& connection, const AnnounceRequest& request,
                                        TransmitRefusal& refused);

enum class DownloadDone { Stored, NotYet, Failed };
// One "Download File Done" poll. NotYet also when the server did not answer this poll in time
// while the connection stands; Failed when the connection is lost or the server says it could
// not fetch or store the package (0xEE 0xEE): waiting longer would not help.
[[nodiscard]] DownloadDone PollDownloadFileDone(ServerConnection& connection);

// Packs the file, encrypts it under a fresh key, uploads it, announces it and waits (up to two
// hours) until the server has stored it. Refused: the server has no room or no write access.
// unchanged: as for UploadFile (upload.h).
[[nodiscard]] UploadResult UploadViaExchange(ServerConnection& connection, const ExchangeSite& site,
                                             const std::string& folder, const std::string& name,
                                             std::int64_t time, std::int64_t size,
                                             const std::function<bool()>& unchanged = {});
// After PrepareReceiveFile with route 0xAA: waits for "FileReadyForTX", fetches, decrypts and
// unpacks the package to TransferFilePath(..., name, slot). false when any step fails; nothing
// outside Temp is touched.
[[nodiscard]] bool DownloadViaExchange(ServerConnection& connection, const ExchangeSite& site,
                                       const std::string& name, std::int64_t size, int slot);

// A fresh name for a package on the web exchange: side ('C' for the client, 'S' for the server)
// and 32 hexadecimal digits from 128 random bits, so that nobody else can guess it.
[[nodiscard]] std::string NewExchangeName(char side);
// An exchange name that can stand in a file name and an address: 1 to 64 letters, digits, '_'
// and '-'.
[[nodiscard]] bool IsExchangeName(const std::string& name);

}  // namespace quillet::protocol
