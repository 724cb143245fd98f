#pragma once
// Uploads on a ServerConnection: packing the local file into Temp, announcing it, sending its
// blocks and waiting until the server has stored it.

#include "protocol/transmit_reply.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillet::protocol {

class ServerConnection;

enum class UploadResult {
    Succeeded,
    Refused,      // no write access: handled, the sync goes on
    NoDiscSpace,  // the server's disc is full: not stored, the sync goes on but has failed
    Failed,
};

// One file to send: where it lies in the project and what its list entry says.
struct UploadRequest {
    std::string folder;
    std::string name;
    std::int64_t time = 0;  // a Windows file time
    std::int64_t size = 0;
    int slot = 0;           // the transfer slot: 0 the session's own, 1… the parallel ones
    // When given, asked once the file has been copied for sending: false (the file was written to
    // since the scan) drops the copy, so a half-written file is never stored as the scanned
    // version; the next cycle sends it again.
    std::function<bool()> unchanged{};
};

// The copy of the file that PrepareUploadFile left in Temp for sending.
struct PreparedUpload {
    std::string digest;   // HashFile of the file as it was taken
    std::string zipName;  // the copy's name in Temp
    std::string zipPath;
};

// Packs (or, above kLargestPackedSize, copies) the file into Temp. nullopt when the file is
// missing, cannot be read or changed while it was taken (request.unchanged).
[[nodiscard]] std::optional<PreparedUpload> PrepareUploadFile(ServerConnection& connection,
                                                              const UploadRequest& request);
[[nodiscard]] bool PrepareTransmitFile(ServerConnection& connection, const std::string& folder,
                                       const std::string& name, const std::string& digest,
                                       std::int64_t time, std::int64_t size, TransmitRefusal& refused);
enum class SendBlockResult;
// One upload block (or the end frame) of zipPath; sentCount is L or 0.
[[nodiscard]] SendBlockResult SendBlock(ServerConnection& connection, const std::string& folder,
                                        const std::string& name, const std::string& zipPath,
                                        std::size_t& sentCount);
[[nodiscard]] UploadResult UploadFile(ServerConnection& connection, const UploadRequest& request);

}  // namespace quillet::protocol
