#pragma once
// TransferSlot: one of the two process-wide slots for parallel transfers, and TransferSlots, the
// pair with the transfer-abort flag. Owned by the client core; reset to idle when the projects
// start.
//
// Protocol of a slot: idle -> requested (project set, 42777 posted) -> ready or failed (set by
// RebuildTransferSlot on the socket-creating thread) -> busy (its transfer thread runs) -> idle.
// Only the one sync thread that runs a session requests slots. The flags are atomics: each is
// written by one thread and polled by another. `connection` is replaced only while the slot is
// requested (not busy), and read by the transfer thread only after `ready` was seen set.

#include "client/sync/scanned_version.h"
#include "platform/mutex.h"
#include "protocol/protocol_context.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quillet {
class ProjectRecord;
}

namespace quillet::sync {

inline constexpr int kTransferSlotCount = 2;

enum class TransferDirection { Download, Upload };

// What one parallel transfer needs; filled just before its thread starts, read only by it.
struct ParallelTransfer {
    TransferDirection direction = TransferDirection::Download;
    std::string folder;  // Foldername, already checked to stay inside the root
    std::string name;    // Filename, likewise
    std::int64_t size = 0;
    std::int64_t time = 0;  // Windows file time of the list entry
    // Downloads that replace a local file: the time and size the local scan recorded (Decision 7
    // is checked again by the thread right before the transfer). No value: none was there.
    // Uploads: what the local file must still be when it is read (time may differ from it).
    std::optional<ScannedVersion> local;
};

struct TransferSlot {
    std::atomic<bool> busy{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> ready{false};
    std::atomic<ProjectRecord*> project{nullptr};
    // The slot's own connection; created and freed by RebuildTransferSlot only.
    std::unique_ptr<protocol::ServerConnection> connection;

    // The running or last transfer thread of this slot; joined before the next one starts and
    // when the slots go.
    std::thread thread;
    ParallelTransfer transfer;
};

class TransferSlots {
public:
    TransferSlots() = default;
    ~TransferSlots();  // joins the transfer threads (they end at shutdown within a poll)
    TransferSlots(const TransferSlots&) = delete;
    TransferSlots& operator=(const TransferSlots&) = delete;

    [[nodiscard]] TransferSlot& operator[](int index) { return slots_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] const TransferSlot& operator[](int index) const { return slots_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] bool AnyBusy() const;
    // Back to idle, as at the start of the projects: joins ended threads, clears every flag and
    // the transfer-abort flag. Call only while no transfer runs.
    void ResetIdle();

    // A slot's busy flag was cleared or its ready flag set: wakes every WaitForChange.
    void NotifyChanged();
    // Waits until done() holds (woken by NotifyChanged), at most ms; true when it holds.
    [[nodiscard]] bool WaitForChange(const std::function<bool()>& done, int ms);

    // Set when a parallel transfer could not log in on its last attempt; cleared at the start of
    // every comparison; while set both passes stop.
    std::atomic<bool> transferAbort{false};
    // Parallel transfers that ended without their file in place (a refusal for lack of write
    // access is handled, not counted); the sync thread takes them when it awaits the slots.
    std::atomic<std::int32_t> failedTransfers{0};

private:
    std::array<TransferSlot, kTransferSlotCount> slots_;
    // Orders NotifyChanged against a waiter between its look at the flags and its sleep; the
    // flags themselves are atomics.
    platform::Mutex changeMutex_;
    std::condition_variable changed_;
};

// Waits until done() holds: woken at once by a slot's change, looking at shutdown every pollMs,
// and calling tick() (when given) after every tickPolls polls that found it not yet done. false
// at shutdown, and when done() still does not hold after limitMs.
[[nodiscard]] bool AwaitSlots(TransferSlots& slots, const protocol::ShutdownSignal& shutdown, int pollMs, int limitMs,
                              const std::function<bool()>& done, int tickPolls = 0,
                              const std::function<void()>& tick = {});

// What a slot's fresh connection is given: the project's root folder, the main window, the
// installation key and the client's route (relay and address lookup; null: direct only).
struct SlotConnectionSettings {
    protocol::ProtocolContext context;
    protocol::NoticeSink* notices = nullptr;
    std::string installationKey;
    protocol::ConnectRoute* route = nullptr;
};

// The answer to 42777, on the thread that creates sockets. For slot 0 or 1 whose slot names a
// project: drop its old connection, build a new one for that project's root and create its
// socket; ready is set in every case, failed when the socket could not be made (logged with
// slot 353 and an error balloon) or when the index or the slot's project is not valid.
void RebuildTransferSlot(TransferSlots& slots, int index, const SlotConnectionSettings& settings);

}  // namespace quillet::sync
