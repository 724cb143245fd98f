#include "client/sync/sync_transfers.h"

#include "client/sync/batch_streams.h"
#include "client/sync/local_files.h"
#include "client/sync/local_trash.h"
#include "client/sync/project_record.h"
#include "client/sync/recorded_changes.h"
#include "client/sync/sync_log.h"
#include "client/sync/transfer_route.h"
#include "client/sync/web_exchange_transfers.h"
#include "platform/file_system.h"
#include "protocol/batch_changes.h"
#include "protocol/batch_transfer.h"
#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol/keep_alive.h"
#include "protocol/server_connection.h"
#include "protocol/server_file_commands.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/upload.h"

#include <mutex>

namespace quillet::sync {
namespace {

TransferRoute RouteFor(const SyncContext& context, std::int64_t size) {
    const auto& shared = context.connection.context.shared;
    const RelayUse relay = shared.relayActive.load() ? RelayUse::Active : RelayUse::Off;
    return RouteTransfer(size, relay, shared.serverClass.load(), context.syncTiming.smallestExchangeSize);
}

bool NoWebExchange(SyncContext& context, const std::string& folder, const std::string& name) {
    Log(context, protocol::LogLevel::Warning,
        protocol::FormatText("%s: %s\\%s", {Text(context, EngineText::NoWebExchange), folder, name}));
    return false;
}

bool CountReceived(SyncContext& context, std::int64_t size, bool received) {
    if (received) context.project.filesReceived.fetch_add(1);
    context.project.tally.Settled(size, received);
    return received;
}

bool CountSent(SyncContext& context, std::int64_t size, bool sent) {
    if (sent) context.project.filesSent.fetch_add(1);
    context.project.tally.Settled(size, sent);
    return sent;
}

// The progress lines and --status count every transfer from its decision on.
void Decided(SyncContext& context, const std::string& folder, const std::string& name, std::int64_t size) {
    context.project.tally.Planned(size);
    context.project.tally.SetCurrent(FileAtHand(folder, name));
}

}  // namespace

bool Batched(const SyncContext& context, std::int64_t size) {
    return protocol::BatchTransferInForce(context.connection) && RouteFor(context, size) != TransferRoute::WebExchange &&
           !context.connection.context.shared.relayActive.load();
}

bool Download(SyncContext& context, const std::string& folder, const std::string& name, std::int64_t size,
              std::int64_t time, const scan::ListFile* scanned) {
    StartWaitingTransfers(context, false);
    const auto path = LocalFilePath(context.project.rootFolder, folder, name);
    if (!path) return false;
    const std::string target = *path;
    const LocalTrash trash = TrashOf(context);
    // An entry without its time matches no file.
    const bool timed = scanned == nullptr || scanned->Time().has_value();
    std::optional<ScannedVersion> version;
    if (scanned != nullptr && timed)
        version = ScannedVersion{scanned->Time()->Value(), scanned->size.value_or(-1)};
    const auto mayReplace = [&] {
        if (!timed) return false;
        const Replacement r = PrepareReplacement(trash, target, version, folder, name);
        if (r == Replacement::NotKept)
            Log(context, protocol::LogLevel::Warning,
                protocol::FormatText("%s: %s\\%s", {Text(context, EngineText::NotKeptInTrash), folder, name}));
        return r == Replacement::Ready;
    };
    if (Batched(context, size)) {
        // The rules are applied when the file has arrived: the trash and "still as scanned" then.
        const LocalTrash keptTrash = trash;
        SyncContext* owner = &context;
        protocol::BatchGetItem item{folder, name, name, size, time, {}};
        item.mayReplace = [owner, keptTrash, target, version, timed, folder, name] {
            if (!timed) return false;
            const Replacement r = PrepareReplacement(keptTrash, target, version, folder, name);
            if (r == Replacement::NotKept)
                Log(*owner, protocol::LogLevel::Warning,
                    protocol::FormatText("%s: %s\\%s", {Text(*owner, EngineText::NotKeptInTrash), folder, name}));
            return r == Replacement::Ready;
        };
        context.batches.downloads.push_back(std::move(item));
        context.project.tally.Planned(size);
        return true;
    }
    if (RouteFor(context, size) == TransferRoute::WebExchange && context.webExchange == nullptr)
        return NoWebExchange(context, folder, name);
    // A parallel transfer is counted where it is handed to its slot.
    if (RouteFor(context, size) != TransferRoute::Parallel) Decided(context, folder, name, size);
    switch (RouteFor(context, size)) {
    case TransferRoute::Inline:
        return CountReceived(context, size, protocol::DownloadFile(context.connection, {.folder = folder, .name = name,
                                                                                        .size = size, .time = time,
                                                                                        .mayReplace = mayReplace}));
    case TransferRoute::WebExchange:
        return CountReceived(context, size,
                             context.webExchange->Download(context.connection, folder, name, size, time, mayReplace));
    case TransferRoute::Parallel:
        break;
    }
    return StartParallelTransfer(context, {TransferDirection::Download, folder, name, size, time, version});
}

bool DownloadAs(SyncContext& context, const std::string& folder, const std::string& name,
                const std::string& localName, std::int64_t size, std::int64_t time) {
    StartWaitingTransfers(context, false);
    const auto path = LocalFilePath(context.project.rootFolder, folder, localName);
    if (!path) return false;
    const std::string target = *path;
    const auto stillFree = [&target] { return StillAsScanned(target, nullptr); };
    const bool viaExchange = RouteFor(context, size) == TransferRoute::WebExchange;
    if (viaExchange && context.webExchange == nullptr) return NoWebExchange(context, folder, name);
    const protocol::DownloadWay way =
        viaExchange ? protocol::DownloadWay::WebExchange : protocol::DownloadWay::Direct;
    Decided(context, folder, name, size);
    return CountReceived(context, size, protocol::DownloadFile(context.connection,
                                                               {.folder = folder, .name = name, .localName = localName,
                                                                .size = size, .time = time, .way = way,
                                                                .mayReplace = stillFree}));
}

bool Upload(SyncContext& context, const std::string& folder, const std::string& name, std::int64_t size,
            std::int64_t time, std::int64_t scannedTime, std::optional<bool> unreadable) {
    StartWaitingTransfers(context, false);
    const auto path = LocalFilePath(context.project.rootFolder, folder, name);
    if (!path) return false;
    const std::string source = *path;
    // Left alone, as a locked file is: it can be sent once its permissions allow it.
    if (unreadable ? *unreadable : platform::IsUnreadable(source)) {
        Log(context, protocol::LogLevel::Warning,
            protocol::FormatText("%s: %s\\%s", {Text(context, EngineText::CannotBeRead), folder, name}));
        return true;
    }
    const ScannedVersion scanned{static_cast<std::uint64_t>(scannedTime), size};
    // By value: a batched upload asks it after this call has returned.
    const auto unchanged = [source, scanned] { return StillAsScanned(source, scanned); };
    if (Batched(context, size)) {
        context.batches.uploads.push_back({folder, name, time, size, unchanged});
        context.project.tally.Planned(size);
        return true;
    }
    if (RouteFor(context, size) == TransferRoute::WebExchange && context.webExchange == nullptr)
        return NoWebExchange(context, folder, name);
    // A parallel transfer is counted where it is handed to its slot.
    if (RouteFor(context, size) != TransferRoute::Parallel) Decided(context, folder, name, size);
    switch (RouteFor(context, size)) {
    case TransferRoute::Inline: {
        const protocol::UploadResult result =
            protocol::UploadFile(context.connection,
                                 {.folder = folder, .name = name, .time = time, .size = size, .unchanged = unchanged});
        (void)CountSent(context, size, result == protocol::UploadResult::Succeeded);
        // The comparison goes on (downloads still have room here), but the session has failed.
        if (result == protocol::UploadResult::NoDiscSpace) ++context.counters.queuedFailures;
        return result != protocol::UploadResult::Failed;
    }
    case TransferRoute::WebExchange:
        return CountSent(context, size, context.webExchange->Upload(context.connection, folder, name, size, time, unchanged));
    case TransferRoute::Parallel:
        break;
    }
    return StartParallelTransfer(context, {TransferDirection::Upload, folder, name, size, time, scanned});
}

bool DeleteOnServer(SyncContext& context, const std::string& folder, const std::string& name) {
    const bool deleted = protocol::DeleteServerFile(context.connection, folder, name);
    if (deleted) context.project.filesDeleted.fetch_add(1);
    return deleted;
}

bool BatchedChanges(const SyncContext& context) {
    return protocol::BatchChangesInForce(context.connection) && !context.connection.context.shared.relayActive.load();
}

void SendKeepAliveFrame(protocol::ServerConnection& connection) {
    // The keep-alive thread may be using the socket while the slots are awaited.
    platform::TimedMutexLock use(connection.keepAlive.socketUse);
    if (connection.session.connected.load() && connection.session.loggedIn.load() && connection.session.socket)
        (void)connection.session.socket->SendAll(protocol::frames::kKeepAlive.data(), protocol::frames::kKeepAlive.size());
}

void WaitForIdleSlots(SyncContext& context) {
    FlushPendingTransfers(context);
    StartWaitingTransfers(context, true);
    RunBatches(context);
    protocol::BeginLocalWork(context.connection);
    const bool idle = AwaitSlots(context.slots, context.shutdown, context.syncTiming.slotPollMs,
                                 context.syncTiming.slotWaitLimitMs, [&] { return !context.slots.AnyBusy(); },
                                 context.syncTiming.slotKeepAlivePolls, [&] { SendKeepAliveFrame(context.connection); });
    (void)protocol::EndLocalWork(context.connection);
    context.counters.queuedFailures += context.slots.failedTransfers.exchange(0);
    if (!idle && !context.shutdown.IsSet()) {
        context.slots.transferAbort.store(true);
        Log(context, protocol::LogLevel::Error, Text(context, EngineText::SlotsStillBusy));
    }
}

}  // namespace quillet::sync
