// The parallel transfers: taking a slot, having its connection rebuilt, and the transfer thread
// with its login attempts.

#include "client/sync/local_files.h"
#include "client/sync/local_trash.h"
#include "client/sync/project_record.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_transfers.h"
#include "platform/thread_priority.h"
#include "protocol/download.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/upload.h"
#include "shared/message_table.h"

#include <string>

namespace quillet::sync {
namespace {

// What the thread borrows; all of it outlives the thread (the client core joins the slot
// threads before it frees the slots, the sink, the table or the project).
struct ThreadArgs {
    TransferSlots* slots;
    int index;
    ClientMessageSink* sink;
    const MessageTable* messages;
    protocol::ShutdownSignal* shutdown;
    SyncTiming timing;
    const LocalClock* clock;
};

std::string SlotLine(const MessageTable& messages, int textSlot, int index) {
    return messages[textSlot] + " " + std::to_string(index);
}

// Posts 42777 for the slot and waits until the rebuild has answered. false at shutdown, when
// the slot's connection could not be built or when no answer came in time.
bool RebuildSlot(TransferSlots& slots, int index, ClientMessageSink& sink, const protocol::ShutdownSignal& shutdown,
                 const SyncTiming& timing) {
    TransferSlot& slot = slots[index];
    slot.failed.store(false);
    slot.ready.store(false);
    sink.PostRebuildSlot(index);
    if (!AwaitSlots(slots, shutdown, timing.slotPollMs, timing.slotRebuildLimitMs, [&slot] { return slot.ready.load(); }))
        return false;
    return !slot.failed.load();
}

// true when the file moved.
bool RunTransfer(protocol::ServerConnection& connection, const ParallelTransfer& t, int index, const ThreadArgs& args,
                 ProjectRecord& project) {
    const auto target = LocalFilePath(connection.identity.projectRoot, t.folder, t.name);
    if (!target) return false;
    if (t.direction == TransferDirection::Upload) {
        const auto unchanged = [&] {
            return StillAsScanned(*target, t.local ? *t.local : ScannedVersion{static_cast<std::uint64_t>(t.time), t.size});
        };
        const protocol::UploadResult result =
            protocol::UploadFile(connection, {.folder = t.folder, .name = t.name, .time = t.time, .size = t.size,
                                              .slot = index + 1, .unchanged = unchanged});
        if (result == protocol::UploadResult::Succeeded) project.filesSent.fetch_add(1);
        if (result == protocol::UploadResult::Failed || result == protocol::UploadResult::NoDiscSpace)
            args.slots->failedTransfers.fetch_add(1);
        return result == protocol::UploadResult::Succeeded;
    }
    // The comparison checked this when it decided; the slot may have waited since.
    if (!StillAsScanned(*target, t.local)) return false;
    const LocalTrash trash(connection.context.shared.BaseFolder(), project.projectName, *args.clock);
    auto mayReplace = [&] {
        const Replacement r = PrepareReplacement(trash, *target, t.local, t.folder, t.name);
        if (r == Replacement::NotKept)
            args.sink->PostLogLine({protocol::FormatText("%s: %s\\%s", {Text(*args.messages, EngineText::NotKeptInTrash),
                                                                        t.folder, t.name}),
                                    protocol::LogLevel::Warning});
        return r == Replacement::Ready;
    };
    if (protocol::DownloadFile(connection, {.folder = t.folder, .name = t.name, .size = t.size, .time = t.time,
                                            .slot = index + 1, .mayReplace = mayReplace})) {
        project.filesReceived.fetch_add(1);
        return true;
    }
    args.slots->failedTransfers.fetch_add(1);
    return false;
}

void TransferThread(ThreadArgs args) {
    (void)platform::LowerThreadPriority();
    TransferSlot& slot = (*args.slots)[args.index];
    ProjectRecord* project = slot.project.load();
    bool moved = false;
    for (int attempt = 1; project != nullptr; ++attempt) {
        protocol::ServerConnection* connection = slot.connection.get();
        std::string serverHash;
        const protocol::SessionTexts texts{project->projectName, project->elementName, project->userName,
                                           project->UserPassword(), project->clientName};
        // The transfer's lines go through the project's sink, as its own connection's do: a failed
        // cycle then names what failed on a slot too. The connection outlives the thread, the sink
        // may not: it gets its own back at the end.
        protocol::NoticeSink* const own = connection != nullptr ? connection->notices : nullptr;
        if (connection != nullptr) connection->notices = args.sink;
        const bool opened = connection != nullptr && protocol::OpenSession(*connection, texts, protocol::ProjectLink{},
                                                                           protocol::SessionRole::Extra, serverHash);
        if (opened) {
            moved = RunTransfer(*connection, slot.transfer, args.index, args, *project);
            if (!args.shutdown->IsSet())
                protocol::Logout(*connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        }
        if (connection != nullptr) connection->notices = own;
        if (opened) break;
        if (attempt >= args.timing.parallelLoginAttempts) {
            args.slots->transferAbort.store(true);
            break;
        }
        if (args.shutdown->WaitFor(args.timing.parallelLoginPauseMs)) break;
        if (!RebuildSlot(*args.slots, args.index, *args.sink, *args.shutdown, args.timing)) break;
    }
    args.sink->PostLogLine({SlotLine(*args.messages, slot::kClosingParallel, args.index), protocol::LogLevel::Information});
    if (project != nullptr) project->tally.Settled(slot.transfer.size, moved);
    slot.project.store(nullptr);
    slot.busy.store(false);
    args.slots->NotifyChanged();
}

// The first slot that is not busy, or -1.
int FreeSlot(const TransferSlots& slots) {
    for (int i = 0; i < kTransferSlotCount; ++i)
        if (!slots[i].busy.load()) return i;
    return -1;
}

// Has the free slot's connection rebuilt and starts the transfer thread on it.
bool Launch(SyncContext& context, const ParallelTransfer& transfer, int index) {
    TransferSlot& slot = context.slots[index];
    // A thread that has cleared busy is at its very end.
    if (slot.thread.joinable()) slot.thread.join();

    Log(context, protocol::LogLevel::Information, SlotLine(context.messages, slot::kOpeningParallel, index));
    slot.project.store(&context.project);
    if (!RebuildSlot(context.slots, index, context.sink, context.shutdown, context.syncTiming)) {
        slot.project.store(nullptr);
        return false;
    }
    slot.busy.store(true);
    slot.transfer = transfer;
    context.project.tally.SetCurrent(FileAtHand(transfer.folder, transfer.name));
    slot.thread = std::thread(TransferThread, ThreadArgs{&context.slots, index, &context.sink, &context.messages,
                                                         &context.shutdown, context.syncTiming, &context.clock});
    return true;
}

// A free slot, waited for while both are busy (the project's session kept alive meanwhile); -1
// when none came free within the slot wait limit or the client is shutting down.
int TakeSlot(SyncContext& context) {
    int index = FreeSlot(context.slots);
    if (index >= 0) return index;
    if (!AwaitSlots(context.slots, context.shutdown, context.syncTiming.slotPollMs, context.syncTiming.slotWaitLimitMs,
                    [&] { return (index = FreeSlot(context.slots)) >= 0; }, context.syncTiming.slotKeepAlivePolls,
                    [&] { SendKeepAliveFrame(context.connection); }))
        return -1;
    return index;
}

// A pause lets the transfers under way end, and starts no more.
bool StopsStarting(const SyncContext& context) {
    return context.shutdown.IsSet() || context.slots.transferAbort.load() || context.project.paused.load();
}

// Transfers dropped from the waiting list are no longer under way.
void Drop(SyncContext& context, std::vector<ParallelTransfer>::const_iterator from,
          std::vector<ParallelTransfer>::const_iterator to) {
    for (auto it = from; it != to; ++it) context.project.tally.Settled(it->size, false);
}

}  // namespace

bool StartParallelTransfer(SyncContext& context, const ParallelTransfer& transfer) {
    context.project.tally.Planned(transfer.size);
    // While both slots are busy the comparison goes on (small files travel over its own
    // connection meanwhile); the transfer waits its turn behind those decided before it.
    if (!context.waitingTransfers.empty() || FreeSlot(context.slots) < 0) {
        context.waitingTransfers.push_back(transfer);
        StartWaitingTransfers(context, false);
        return true;
    }
    if (Launch(context, transfer, FreeSlot(context.slots))) return true;
    context.project.tally.Settled(transfer.size, false);
    return false;
}

void StartWaitingTransfers(SyncContext& context, bool waitForSlots) {
    std::vector<ParallelTransfer>& waiting = context.waitingTransfers;
    std::size_t started = 0;
    while (started < waiting.size() && !StopsStarting(context)) {
        if (!waitForSlots && FreeSlot(context.slots) < 0) break;
        // A slot that cannot be had or rebuilt is tried once more, as a failed decision is; a
        // second failure ends the pass as one does.
        bool launched = false;
        for (int attempt = 0; attempt < 2 && !launched && !StopsStarting(context); ++attempt) {
            const int index = TakeSlot(context);
            launched = index >= 0 && Launch(context, waiting[started], index);
        }
        if (!launched) {
            if (!StopsStarting(context)) context.counters.queuedFailures += static_cast<std::int32_t>(waiting.size() - started);
            Drop(context, waiting.begin() + static_cast<std::ptrdiff_t>(started), waiting.end());
            waiting.clear();
            return;
        }
        ++started;
    }
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(started));
    // Nothing waits beyond its pass, nor beyond a shutdown or an abort.
    if (waitForSlots || StopsStarting(context)) {
        Drop(context, waiting.begin(), waiting.end());
        waiting.clear();
    }
}

}  // namespace quillet::sync
