#include "client/sync/transfer_tally.h"

#include "scan/scan_layout.h"

#include <algorithm>

namespace quillet::sync {

std::string FileAtHand(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == scan::layout::kRootFolderName) return name;
    return folder + "\\" + name;
}

void TransferTally::Reset() {
    filesPlanned_.store(0);
    bytesPlanned_.store(0);
    filesSettled_.store(0);
    bytesSettled_.store(0);
    bytesMoved_.store(0);
    SetCurrent({});
}

void TransferTally::Planned(std::int64_t size) {
    filesPlanned_.fetch_add(1);
    bytesPlanned_.fetch_add(std::max<std::int64_t>(size, 0));
}

void TransferTally::Settled(std::int64_t size, bool moved) {
    const std::int64_t bytes = std::max<std::int64_t>(size, 0);
    filesSettled_.fetch_add(1);
    bytesSettled_.fetch_add(bytes);
    if (moved) bytesMoved_.fetch_add(bytes);
}

void TransferTally::SetCurrent(std::string file) {
    platform::MutexLock lock(currentMutex_);
    current_ = std::move(file);
}

TallyView TransferTally::View() const {
    TallyView view;
    // Settled never runs ahead of planned for long; a reader between the two stores sees 0 left.
    view.filesLeft = std::max<std::int64_t>(filesPlanned_.load() - filesSettled_.load(), 0);
    view.bytesLeft = std::max<std::int64_t>(bytesPlanned_.load() - bytesSettled_.load(), 0);
    view.bytesMoved = bytesMoved_.load();
    platform::MutexLock lock(currentMutex_);
    view.current = current_;
    return view;
}

}  // namespace quillet::sync
