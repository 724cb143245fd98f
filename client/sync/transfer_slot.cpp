#include "client/sync/transfer_slot.h"

#include "client/sync/core_slots.h"
#include "client/sync/project_record.h"
#include "shared/message_table.h"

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
}

void RebuildTransferSlot(TransferSlots& slots, int index, const SlotConnectionSettings& settings) {
    if (index < 0 || index >= kTransferSlotCount) return;
    TransferSlot& slot = slots[index];
    ProjectRecord* project = slot.project.load();
    if (project == nullptr) {
        slot.failed.store(true);
        slot.ready.store(true);
        return;
    }
    slot.connection.reset();
    auto connection = std::make_unique<protocol::ServerConnection>(settings.context, settings.mainWindow);
    connection->projectRoot = project->rootFolder;
    connection->globalKey = settings.installationKey;
    connection->route = settings.route;
    if (connection->ReplaceSocket()) {
        slot.connection = std::move(connection);
        slot.failed.store(false);
    } else {
        if (settings.mainWindow != nullptr) {
            const std::string& text = settings.context.messages[core_slot::kSocketInitFailed];
            settings.mainWindow->PostLogLine({text, protocol::LogLevel::Error});
            settings.mainWindow->PostBalloonError(text);
        }
        slot.failed.store(true);
    }
    slot.ready.store(true);
}

}  // namespace quillet::sync
