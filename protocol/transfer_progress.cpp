#include "protocol/transfer_progress.h"

#include "protocol/server_connection.h"

#include <algorithm>
#include <cstdint>

namespace quillet::protocol {
namespace {

// Steps are a hundredth of the way, but not smaller than this: a few blocks.
constexpr std::int64_t kSmallestStep = 256 * 1024;

}  // namespace

int TransferProgress::Percent() const {
    if (total <= 0) return -1;
    const std::int64_t part = std::clamp<std::int64_t>(done, 0, total);
    // part * 100 would overflow only for totals beyond any disc; those divide first.
    if (total > INT64_MAX / 100) return static_cast<int>(part / (total / 100));
    return static_cast<int>(part * 100 / total);
}

ProgressReport::ProgressReport(ServerConnection& connection, std::string name, TransferWay way, int slot,
                               std::int64_t size, std::int64_t total)
    : connection_(connection), progress_{std::move(name), way, slot, 0, total, false} {
    reports_ = connection.notices != nullptr && size >= 0;
    steps_ = reports_ && size >= kProgressFromSize;
    step_ = std::max(kSmallestStep, (total > 0 ? total : size) / kProgressSteps);
    nextPost_ = step_;
    if (reports_) Post(Stage::Moving);
}

void ProgressReport::SetTotal(std::int64_t total) {
    progress_.total = total;
    if (total > 0) step_ = std::max(kSmallestStep, total / kProgressSteps);
    nextPost_ = progress_.done - progress_.done % step_ + step_;
}

ProgressReport::~ProgressReport() {
    if (posted_) Post(Stage::Finished);
}

void ProgressReport::Moved(std::int64_t done) {
    progress_.done = done;
    if (!steps_ || done < nextPost_) return;
    nextPost_ = done - done % step_ + step_;
    Post(Stage::Moving);
}

void ProgressReport::Post(Stage stage) {
    progress_.finished = stage == Stage::Finished;
    posted_ = true;
    connection_.notices->PostTransferProgress(progress_);
}

}  // namespace quillet::protocol
