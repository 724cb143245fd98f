#pragma once
// BatchQueue: the transfers one pass of a comparison has decided on while the batch transfers are
// in force, gathered so that they travel as batches on a few streams (batch_streams.h) instead of
// one exchange after another. Each carries the rules of its decision (still as scanned, what may be
// replaced) as functions; they are applied when the file is sent or received.

#include "protocol/batch_transfer.h"

#include <vector>

namespace quillet::sync {

struct BatchQueue {
    std::vector<protocol::BatchPutItem> uploads;
    std::vector<protocol::BatchGetItem> downloads;
    [[nodiscard]] bool Empty() const { return uploads.empty() && downloads.empty(); }
    void Clear() {
        uploads.clear();
        downloads.clear();
    }
};

}  // namespace quillet::sync
