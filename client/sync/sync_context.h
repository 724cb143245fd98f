#pragma once
// SyncContext: everything one comparison and its transfers (SyncFolders) borrow from the sync
// thread that runs the session. Built by that thread; every reference must outlive the call.
// The counters are the session's: RunSyncSession clears them at the start of each session.

#include "client/sync/batch_queue.h"
#include "client/sync/client_message_sink.h"
#include "client/sync/client_settings.h"
#include "client/sync/local_clock.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/sync_record.h"
#include "client/sync/sync_timing.h"
#include "client/sync/transfer_slot.h"
#include "scan/ignore_rules.h"
#include "scan/scan_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
class ProjectRecord;
struct SiteSettings;
}  // namespace quillet

namespace quillet::platform {
class StopSignal;
}  // namespace quillet::platform

namespace quillet::protocol {
class ServerConnection;
using ShutdownSignal = platform::StopSignal;
struct Timing;
}  // namespace quillet::protocol

namespace quillet::sync {

class WebExchangeTransfers;
class BatchStreamPool;

// The four lists of one project in the Config folder under the base folder.
struct SyncListPaths {
    std::string localScan;           // Scanresult_%d_%s.xml, written by the scan of this cycle
    std::string serverList;          // Server_%d_%s.xml, fetched in this session
    std::string previousLocalScan;   // Scanresult_%d_%s.xml.old
    std::string previousServerList;  // Server_%d_%s.xml.old
    // Generation_%d_%s.txt: the server generation of the last successful session, which the
    // previous server list describes.
    std::string serverGeneration;
    // SyncRecord_%d_%s.txt and its pending transfers (sync_record.h).
    std::string syncRecord;
    std::string pendingTransfers;
    // ScanRule_%d_%s.txt: the scan rule of the server's last session (scan_rule_record.h).
    std::string scanRule;
    // IgnoreRules_%d_%s.txt: the ignore patterns of the last complete session (ignore_file.h).
    std::string ignoreNote;
};

struct SyncCounters {
    std::int32_t transfers = 0;  // downloads and uploads started in this session
    std::int32_t decisions = 0;  // files decided on in this session
    // Batched transfers, and parallel transfers that waited for a slot, that failed even when
    // tried a second time; parallel transfers that failed on their slot; uploads the server
    // refused for lack of disc space. The session then fails as it does after a failed decision.
    std::int32_t queuedFailures = 0;
};

struct SyncContext {
    ProjectRecord& project;
    protocol::ServerConnection& connection;  // the project's own connection, logged in
    ClientMessageSink& sink;
    const protocol::Timing& timing;
    const SyncTiming& syncTiming;
    // The process-wide shutdown flag; waits end as soon as it is set.
    protocol::ShutdownSignal& shutdown;
    TransferSlots& slots;
    const SyncListPaths& paths;
    const ClientSettings& settings;
    const SiteSettings& site;
    const MessageTable& messages;
    const LocalClock& clock;  // its minute drives the keep-alive frame during the passes
    // Where transfers go when the relay routes them through the web exchange; null while the
    // client has no web exchange, and such a transfer then fails as its decision.
    WebExchangeTransfers* webExchange = nullptr;
    SyncCounters counters;
    // The server is not the one the previous server list came from (restored or replaced): this
    // session compares as if there were no previous server list. Set per session.
    bool previousServerListVoid = false;
    // The transfers decided on since the last flush, while the batch transfers are in force.
    BatchQueue batches{};
    // The session's extra batch streams, opened while the server's list is fetched; null: each
    // pass opens its own.
    BatchStreamPool* streams = nullptr;
    // Parallel transfers decided on while both slots were busy, in their order; started as slots
    // come free, and all of them before the pass ends.
    std::vector<ParallelTransfer> waitingTransfers{};
    // The lists this session has written, as read back they would be, so that it never reads
    // again what it has just written; each, when set, is what its file in paths holds.
    std::optional<scan::ScanList> localScanList{};
    std::optional<scan::ScanList> serverList{};
    // The previous server list, when the session has read it already (as the base of a delta).
    std::optional<scan::ScanList> previousServerList{};
    // The per-file record of the last synced state, read once and kept by the sync thread;
    // recordInForce: it existed (or was made from earlier lists), so a file it lacks is new.
    std::optional<SyncRecord> record{};
    bool recordInForce = false;
    // Unix seconds at which the scan of this cycle began (for files not yet settled).
    std::int64_t scannedAt = 0;
    // The ignore patterns of this session, set by its first scan and kept by the scans after it,
    // with their note; null before any scan.
    std::shared_ptr<const scan::IgnoreRules> ignoreRules{};
    std::string ignoreNote{};
    // Files and folders the last scan left out by those patterns.
    int localIgnored = 0;
    // The local folders that must be compared although their hashes agree (set by each scan).
    FoldersToCompare foldersToCompare{};
    // The record could not be written in this session (logged once).
    bool recordSaveFailed = false;
    // The local total hash of the tree as the last session left it, when every file of it was in
    // step with the record; empty otherwise. A scan that finds this hash again finds only what
    // the session itself wrote.
    std::string inStepLocalHash{};
};

}  // namespace quillet::sync
