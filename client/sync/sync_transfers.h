#pragma once
// Carrying out the decisions that talk to the server: downloads and uploads by their route,
// deletions on the server, and the wait until both transfer slots are idle. All run on the sync
// thread that owns the project's connection.

#include "scan/scan_list.h"
#include "client/sync/sync_context.h"
#include "client/sync/transfer_slot.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::sync {

// true when the file was received inline or through the web exchange, or a slot accepted it, or
// it was queued for a batch (its outcome then comes with the batch, WaitForIdleSlots).
// scanned is the local scan's entry for the file (null: the scan had none); the local file is
// replaced only while it is still as scanned.
[[nodiscard]] bool Download(SyncContext& context, const std::string& folder, const std::string& name,
                            std::int64_t size, std::int64_t time, const scan::ListFile* scanned);
// The server's version of the file into localName beside it, on the project's own connection
// whatever its size, finished when this returns: the caller is about to replace that version on
// the server. Nothing is written while a file stands at localName.
[[nodiscard]] bool DownloadAs(SyncContext& context, const std::string& folder, const std::string& name,
                              const std::string& localName, std::int64_t size, std::int64_t time);
// size: the local file's current length; time: the version the server is to give it;
// scannedTime: its version in the local scan, which the file must still have when it is read.
// The two differ when the local time would not tell the new version from the server's.
// unreadable: what the caller has just found out about the file's permissions (looked up when not
// given).
[[nodiscard]] bool Upload(SyncContext& context, const std::string& folder, const std::string& name,
                          std::int64_t size, std::int64_t time, std::int64_t scannedTime,
                          std::optional<bool> unreadable = std::nullopt);
[[nodiscard]] bool DeleteOnServer(SyncContext& context, const std::string& folder, const std::string& name);

// Whether deletions and moves on the server go in batches of changes (the feature in force, and
// not by way of the relay, as for batched transfers).
[[nodiscard]] bool BatchedChanges(const SyncContext& context);

// Whether a transfer of a file of this size goes into the session's batches (the batch transfers
// in force, and not by way of the relay). Batched transfers do not count towards the session's
// transfer limit.
[[nodiscard]] bool Batched(const SyncContext& context, std::int64_t size);

// Carries out the batched transfers queued so far, then returns when neither slot is busy and
// the connection's keep-alive thread has settled, or at shutdown. Meanwhile the keep-alive thread
// keeps the project's session open. A slot still busy after the slot wait limit sets the
// transfer-abort flag (logged): the passes stop and no deletion follows a comparison whose
// transfers may still run.
void WaitForIdleSlots(SyncContext& context);

// The keep-alive frame on the connection, when it is connected and logged in.
void SendKeepAliveFrame(protocol::ServerConnection& connection);

// Takes a free slot (slot 0 first), has its connection rebuilt and starts the transfer thread.
// While both slots are busy, or others wait already, the transfer joins context.waitingTransfers
// and true is returned at once. false when the rebuild failed or the client is shutting down. A
// transfer that then fails on its slot counts in context.counters.queuedFailures once
// WaitForIdleSlots has awaited the slots.
[[nodiscard]] bool StartParallelTransfer(SyncContext& context, const ParallelTransfer& transfer);

// Starts waiting transfers in their order on the slots that are free; waitForSlots: waits for
// slots until none is left (the end of a pass). One that cannot be started, even on a second try,
// counts in context.counters.queuedFailures.
void StartWaitingTransfers(SyncContext& context, bool waitForSlots);

}  // namespace quillet::sync
