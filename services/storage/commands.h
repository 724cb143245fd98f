#pragma once
// The command handlers of the storage server, grouped by kind in their own files, and what each
// of them gets. A handler sends exactly the reply its command expects (or none for keep-alive).

#include "protocol/request_frames.h"
#include "protocol/wire_codes.h"
#include "services/storage/connection.h"
#include "services/storage/connection_places.h"
#include "services/storage/connection_log_gate.h"
#include "services/storage/server_context.h"
#include "services/storage/session.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::storage {

struct CommandContext {
    ServerContext& server;
    Session& session;
    Connection& link;
    std::string peer;     // names the connection in log lines
    std::string address;  // where the connection comes from
    ConnectionLogGate& lines;  // the connection's lines go through it
    ConnectionPlaces::Place& place;  // the connection's place among the server's connections

    void Log(LogLevel level, const std::string& text) const { lines.Write(level, text); }
    // The 7-byte status reply; pair is one of protocol::status.
    bool Status(std::uint8_t code, std::uint16_t pair) const;
    // A reply frame with these data bytes.
    bool Reply(std::uint8_t code, std::span<const std::uint8_t> data) const;
    // Decrypts a payload sealed under the session key; the body runs to the end of the whole
    // blocks (the readers take their own lengths from it). nullopt without a key or whole block.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Unseal(std::span<const std::uint8_t> sealed) const;
    // After a refused password: the answer waits, longer with each failure of the address, and
    // the session counts the failure (the connection closes after a few).
    void PauseAfterFailedLogin() const;
    // The password of a login was right: the address's failures are forgotten, and the
    // connection leaves the budget of those that have not logged in, so that a flood of them
    // cannot push it out while the login goes on.
    void LoginSucceeded() const;
};

// The handlers name their codes as the wire does.
namespace command = protocol::command;
namespace status = protocol::status;

using Handler = void (*)(CommandContext&, const protocol::RequestFrame&);

// session_commands.cpp
void HandlePing(CommandContext&, const protocol::RequestFrame&);
void HandleServerAvailable(CommandContext&, const protocol::RequestFrame&);
void HandleKeepAlive(CommandContext&, const protocol::RequestFrame&);
void HandleGetDiscSpace(CommandContext&, const protocol::RequestFrame&);
void HandleGetSessionKey(CommandContext&, const protocol::RequestFrame&);
void HandleLogin(CommandContext&, const protocol::RequestFrame&);
void HandleLogout(CommandContext&, const protocol::RequestFrame&);
void HandleGetExternalIp(CommandContext&, const protocol::RequestFrame&);
void HandleGetTemperature(CommandContext&, const protocol::RequestFrame&);
void HandleChangeUserPassword(CommandContext&, const protocol::RequestFrame&);
// transfer_commands.cpp
void HandlePrepareReceiveFile(CommandContext&, const protocol::RequestFrame&);
void HandleFileReadyForTx(CommandContext&, const protocol::RequestFrame&);
void HandleReceiveFile(CommandContext&, const protocol::RequestFrame&);
void HandlePrepareTransmitFile(CommandContext&, const protocol::RequestFrame&);
void HandleUpload(CommandContext&, const protocol::RequestFrame&);
void HandleDeleteServerFile(CommandContext&, const protocol::RequestFrame&);
// batch_put_commands.cpp, batch_get_commands.cpp (feature::kBatchTransfer)
void HandleBatchPut(CommandContext&, const protocol::RequestFrame&);
void HandleBatchGet(CommandContext&, const protocol::RequestFrame&);
void HandleWatchChanges(CommandContext&, const protocol::RequestFrame&);
// batch_change_commands.cpp (feature::kBatchChanges)
void HandleBatchChanges(CommandContext&, const protocol::RequestFrame&);
// trash_commands.cpp (feature::kTrashHistory)
void HandleTrashHistory(CommandContext&, const protocol::RequestFrame&);
// delta_put_commands.cpp, delta_get_commands.cpp (feature::kDeltaTransfer)
void HandleDeltaPut(CommandContext&, const protocol::RequestFrame&);
void HandleDeltaGet(CommandContext&, const protocol::RequestFrame&);
// exchange_commands.cpp
void HandleAnnounceTransmitFile(CommandContext&, const protocol::RequestFrame&);
void HandleDownloadFileDone(CommandContext&, const protocol::RequestFrame&);
// Offers a file through the web exchange: packs it, encrypts it under the client's file key and
// uploads it in the background; "FileReadyForTX" then names the package.
void OfferExchangeDownload(CommandContext& c, const std::string& path, const std::array<std::uint8_t, 16>& fileKey);
// scan_commands.cpp
void HandleRescanServer(CommandContext&, const protocol::RequestFrame&);
void HandleRescanServerDone(CommandContext&, const protocol::RequestFrame&);
void HandleRescanServerDelta(CommandContext&, const protocol::RequestFrame&);
void HandlePrepareXmlFile(CommandContext&, const protocol::RequestFrame&);
// remote_commands.cpp
void HandleLoginServerRemote(CommandContext&, const protocol::RequestFrame&);
void HandleChangeServerRemotePassword(CommandContext&, const protocol::RequestFrame&);
void HandlePrepareXmlConfigFile(CommandContext&, const protocol::RequestFrame&);
void HandlePrepareServerLogs(CommandContext&, const protocol::RequestFrame&);
// setup_commands.cpp
void HandleReadGlobalKey(CommandContext&, const protocol::RequestFrame&);
void HandleReadRemotePassword(CommandContext&, const protocol::RequestFrame&);
void HandleReadServerVersion(CommandContext&, const protocol::RequestFrame&);
void HandleReadMachineIdentifier(CommandContext&, const protocol::RequestFrame&);
void HandleReadSetupStatus(CommandContext&, const protocol::RequestFrame&);
void HandleSendFirstConfiguration(CommandContext&, const protocol::RequestFrame&);
void HandleStartServerUpdate(CommandContext&, const protocol::RequestFrame&);

// Unpacks, checks and stores a configuration file the server-remote program sent (remote_commands.cpp).
void StoreConfigUpload(const ServerContext& server, const UploadState& upload);
// Ends whatever the session held (transfer files, client place, key) and returns it to Fresh.
void EndSession(CommandContext& c);
// Offers a file for download: packs it in the background; "FileReadyForTX" answers ready when
// done. packed true: path is already the file to send (the server logs), only its digest is taken.
enum class OfferedFile { ToPack, Packed };
void OfferDownload(CommandContext& c, const std::string& path, OfferedFile file);
// Drops the download the session offered before (waiting for its packing, removing its temporary
// archive) and starts a new, offered one.
void StartNewDownload(CommandContext& c);
// Drops an upload the session was receiving (its partial file) and starts a new one of kind.
void StartNewUpload(Session& s, UploadKind kind);

}  // namespace quillet::storage
