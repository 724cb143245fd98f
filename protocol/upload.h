#pragma once
// Uploads on a ServerConnection: packing the local file into Temp, announcing it, sending its
// blocks and waiting until the server has stored it.

#include "protocol/transmit_reply.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quillet::protocol {

class ServerConnection;

enum class UploadResult {
    Succeeded,
    Refused,      // no write access: handled, the sync goes on
    NoDiscSpace,  // the server's disc is full: not stored, the sync goes on but has failed
    Failed,
};

// unchanged, when given, is asked once the file has been copied for sending: false (the file was
// written to since the scan) drops the copy, so a half-written file is never stored as the scanned
// version; the next cycle sends it again.
[[nodiscard]] bool PrepareUploadFile(ServerConnection& connection, const std::string& folder,
                                     const std::string& name, std::int64_t size, int slot,
                                     std::string& digest, std::string& zipName,
                                     std::string& zipPath, const std::function<bool()>& unchanged = {});
[[nodiscard]] bool PrepareTransmitFile(ServerConnection& connection, const std::string& folder,
                                       const std::string& name, const std::string& digest,
                                       std::int64_t time, std::int64_t size, TransmitRefusal& refused);
enum class SendBlockResult;
// One upload block (or the end frame) of zipPath; sentCount is L or 0.
[[nodiscard]] SendBlockResult SendBlock(ServerConnection& connection, const std::string& folder,
                                        const std::string& name, const std::string& zipPath,
                                        std::size_t& sentCount);
// time is a Windows file time.
[[nodiscard]] UploadResult UploadFile(ServerConnection& connection, const std::string& folder,
                                      const std::string& name, std::int64_t time,
                                      std::int64_t size, int slot, const std::function<bool()>& unchanged = {});

}  // namespace quillet::protocol
