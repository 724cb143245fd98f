#include "client/sync/transfer_slot.h"

#include "client/sync/core_slots.h"
#include "client/sync/project_record.h"
#include "shared/message_table.h"

#include <algorithm>
#include <chrono>

namespace quillet::sync {
namespace {

void JoinEnded(TransferSlot& slot) {
    if (slot.thread.joinable()) slot.thread.join();
}

}  // namespace

TransferSlots::~TransferSlots() {
    for (auto& slot : slots_) JoinEnded(slot);
}

bool TransferSlots::AnyBusy() const {
    for (const auto& slot : slots_)
        if (slot.busy.load()) return true;
    return false;
}

void TransferSlots::ResetIdle() {
    for (auto& slot : slots_) {
        JoinEnded(slot);
        slot.busy.store(false);
        slot.failed.store(false);
        slot.ready.store(false);
        slot.project.store(nullptr);
    }
    transferAbort.store(false);
    failedTransfers.store(0);
}

void TransferSlots::NotifyChanged() {
    { platform::MutexLock lock(changeMutex_); }
    changed_.notify_all();
}

bool TransferSlots::WaitForChange(const std::function<bool()>& done, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    platform::MutexLock lock(changeMutex_);
    while (!done() && lock.WaitUntil(changed_, deadline)) {}
    return done();
}

bool AwaitSlots(TransferSlots& slots, const protocol::ShutdownSignal& shutdown, int pollMs, int limitMs,
                const std::function<bool()>& done, int tickPolls, const std::function<void()>& tick) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, limitMs));
    for (int polls = 1; !shutdown.IsSet(); ++polls) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return done();
        if (slots.WaitForChange(done, static_cast<int>(std::min<long long>(pollMs, left)))) return true;
        if (tick && tickPolls > 0 && polls % tickPolls == 0) tick();
    }
    return false;
}

void RebuildTransferSlot(TransferSlots& slots, int index, const SlotConnectionSettings& settings) {
    if (index < 0 || index >= kTransferSlotCount) return;
    TransferSlot& slot = slots[index];
    ProjectRecord* project = slot.project.load();
    if (project == nullptr) {
        slot.failed.store(true);
        slot.ready.store(true);
        slots.NotifyChanged();
        return;
    }
    slot.connection.reset();
    auto connection = std::make_unique<protocol::ServerConnection>(settings.context, settings.notices);
    connection->identity.projectRoot = project->rootFolder;
    connection->session.globalKey = settings.installationKey;
    connection->route = settings.route;
    if (connection->ReplaceSocket()) {
        slot.connection = std::move(connection);
        slot.failed.store(false);
    } else {
        if (settings.notices != nullptr) {
            const std::string& text = settings.context.messages[core_slot::kSocketInitFailed];
            settings.notices->PostLogLine({text, protocol::LogLevel::Error});
            settings.notices->PostErrorNotice(text);
        }
        slot.failed.store(true);
    }
    slot.ready.store(true);
    slots.NotifyChanged();
}

}  // namespace quillet::sync
