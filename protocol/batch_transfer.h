#pragma once
// The client's batch transfers on a logged-in ServerConnection whose server answered
// feature::kBatchTransfer: many uploads in one "BatchPut", many downloads in one "BatchGet". Each
// file gets its own outcome; the rules a single transfer applies are the callers', given per file.

#include "protocol/batch_frames.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol {

class ServerConnection;

// Whether the connection's session may use batch transfers.
[[nodiscard]] bool BatchTransferInForce(const ServerConnection& connection);
// Whether a batch download may keep batch::kWideRequestsAhead files asked for ahead.
[[nodiscard]] bool WideGetWindowInForce(const ServerConnection& connection);

struct BatchPutItem {
    std::string folder;
    std::string name;
    std::int64_t time = 0;  // Windows file time of the local scan
    std::int64_t size = 0;  // the local file's length
    // Asked once the file has been read to its end: false (written to since the scan) drops it.
    std::function<bool()> unchanged;
};

struct BatchGetItem {
    std::string folder;
    std::string name;
    std::string localName;  // where in the folder the received file goes (mostly name)
    std::int64_t size = 0;  // the list entry's size: nothing larger is taken
    std::int64_t time = 0;  // the list entry's Windows file time, given to the received file
    // Asked right before the received file takes the local file's place (download.h).
    std::function<bool()> mayReplace;
};

// One outcome per item, in order. A batch that breaks off leaves Failed for every file the server
// has not answered, and the connection closed (it cannot be trusted to be in step any more).
[[nodiscard]] std::vector<batch::FileResult> PutBatch(ServerConnection& connection,
                                                      std::span<const BatchPutItem> items);
// slot names the temporary files, as for single downloads.
[[nodiscard]] std::vector<batch::FileResult> GetBatch(ServerConnection& connection,
                                                      std::span<const BatchGetItem> items, int slot);

}  // namespace quillet::protocol
