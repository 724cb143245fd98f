#pragma once
// The client's delta transfers of one large file that changed: on a logged-in ServerConnection
// whose server answered feature::kDeltaTransfer, "DeltaPut" sends the file as the blocks that
// differ from the server's copy, "DeltaGet" fetches it as the blocks that differ from the local
// one. The receiving end keeps the file only when the rebuilt file has the sender's MD5.

#include "protocol/batch_transfer.h"

namespace quillet::protocol {

// Files of at least this size that the server holds a copy of travel as a delta.
inline constexpr std::int64_t kDeltaLeastSize = 8LL * 1024 * 1024;

[[nodiscard]] bool DeltaTransferInForce(const ServerConnection& connection);

// The outcome of the one file. NotFound: the server holds no copy to rebuild it from;
// DigestMismatch: the rebuilt file was not the local one. Both leave the server's copy as it was
// and the session open, so the caller sends the file whole (PutBatch). Failed with the connection
// closed: the transfer broke off.
[[nodiscard]] batch::FileResult PutDelta(ServerConnection& connection, const BatchPutItem& item);

// The other way ("DeltaGet"): the local file named by item.localName is the version the server
// rebuilds against; the result takes its place as a batched download does (mayReplace asked
// first). NotFound: no local copy to rebuild from, or the server has no such file;
// DigestMismatch: the rebuilt file was not the server's. The caller then fetches it whole
// (GetBatch). slot names the temporary file.
[[nodiscard]] batch::FileResult GetDelta(ServerConnection& connection, const BatchGetItem& item, int slot);

}  // namespace quillet::protocol
