#pragma once
// Carrying out a pass's batched transfers on persistent streams: the project's own connection and
// up to TransferStreams - 1 more, each logged in once, take batches from one shared queue until it
// is empty. A large file is a batch of its own, so that it never holds small files up behind it.

#include "client/sync/sync_context.h"

#include <cstdint>

namespace quillet::sync {

// Files of at least this size travel as a batch of their own.
inline constexpr std::int64_t kOwnBatchSize = 8LL * 1024 * 1024;
// A batch of small files takes half of a stream's share of the files and bytes left, within these
// bounds. Early batches are large, so that the server commits one group while the next arrives
// and a stream seldom waits at a batch's end; they shrink as the queue empties, so that every
// stream has work and the streams end together.
inline constexpr std::size_t kBatchFiles = 1024;
inline constexpr std::int64_t kBatchBytes = 64LL * 1024 * 1024;
inline constexpr std::size_t kLeastBatchFiles = 32;
inline constexpr std::int64_t kLeastBatchBytes = 1LL * 1024 * 1024;

// Sends and fetches what context.batches holds and empties it. A file that fails is tried once
// more; what fails again is counted in context.counters.queuedFailures. A refusal is not tried
// again: for lack of write access it is handled, as for a single upload, and not counted; for
// lack of disc space on the server it is counted.
void RunBatches(SyncContext& context);

}  // namespace quillet::sync
