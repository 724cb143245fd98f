#include "client/sync/batch_streams.h"

#include "client/sync/batch_stream_pool.h"
#include "client/sync/project_record.h"
#include "platform/mutex.h"
#include "protocol/delta_transfer.h"
#include "protocol/keep_alive.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/socket_class.h"
#include "protocol/timing.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quillet::sync {
namespace {

using protocol::batch::FileResult;

// What is tried once more. A refusal would only be refused again.
bool Failure(FileResult r) {
    return r != FileResult::Stored && r != FileResult::NoWriteAccess && r != FileResult::NoDiscSpace;
}

// The queue the streams share; each batch is a range of the uploads or of the downloads.
class SharedWork {
public:
    SharedWork(std::vector<protocol::BatchPutItem>& uploads, std::vector<protocol::BatchGetItem>& downloads,
               int streams)
        : uploads_(uploads), downloads_(downloads), streams_(std::max(1, streams)),
          putResults_(uploads.size(), FileResult::Failed), getResults_(downloads.size(), FileResult::Failed) {
        for (const auto& item : uploads_) putLeft_ += item.size;
        for (const auto& item : downloads_) getLeft_ += item.size;
    }

    struct Range {
        bool upload = true;
        std::size_t first = 0, last = 0;
        [[nodiscard]] bool Empty() const { return first == last; }
    };

    Range Take() {
        platform::MutexLock lock(mutex_);
        if (nextPut_ < uploads_.size())
            return Cut(true, nextPut_, uploads_.size(), putLeft_, [&](std::size_t i) { return uploads_[i].size; });
        if (nextGet_ < downloads_.size())
            return Cut(false, nextGet_, downloads_.size(), getLeft_, [&](std::size_t i) { return downloads_[i].size; });
        return {};
    }
    std::span<const protocol::BatchPutItem> Uploads(const Range& r) const {
        return std::span<const protocol::BatchPutItem>(uploads_).subspan(r.first, r.last - r.first);
    }
    std::span<const protocol::BatchGetItem> Downloads(const Range& r) const {
        return std::span<const protocol::BatchGetItem>(downloads_).subspan(r.first, r.last - r.first);
    }
    void Done(const Range& r, const std::vector<FileResult>& results) {
        platform::MutexLock lock(mutex_);
        auto& into = r.upload ? putResults_ : getResults_;
        for (std::size_t i = 0; i < results.size() && r.first + i < r.last; ++i) into[r.first + i] = results[i];
    }
    std::vector<FileResult> PutResults() {
        platform::MutexLock lock(mutex_);
        return putResults_;
    }
    std::vector<FileResult> GetResults() {
        platform::MutexLock lock(mutex_);
        return getResults_;
    }
    // Whether a stream took the item of that index.
    bool Taken(bool upload, std::size_t index) {
        platform::MutexLock lock(mutex_);
        return index < (upload ? nextPut_ : nextGet_);
    }

private:
    // left: the bytes from next to end, less what this range takes.
    template <typename SizeOf>
    Range Cut(bool upload, std::size_t& next, std::size_t end, std::int64_t& left, SizeOf sizeOf) REQUIRES(mutex_) {
        Range r{upload, next, next + 1};
        std::int64_t bytes = sizeOf(next);
        if (bytes < kOwnBatchSize) {
            const std::int64_t share = 2 * streams_;
            const std::int64_t budget = std::clamp<std::int64_t>(left / share, kLeastBatchBytes, kBatchBytes);
            const std::size_t files = std::clamp<std::size_t>((end - next) / static_cast<std::size_t>(share),
                                                              kLeastBatchFiles, kBatchFiles);
            while (r.last < end && r.last - r.first < files && sizeOf(r.last) < kOwnBatchSize &&
                   bytes + sizeOf(r.last) <= budget)
                bytes += sizeOf(r.last++);
        }
        left -= bytes;
        next = r.last;
        return r;
    }

    platform::Mutex mutex_;
    // The items stay as they are while the streams run.
    std::vector<protocol::BatchPutItem>& uploads_;
    std::vector<protocol::BatchGetItem>& downloads_;
    const std::int64_t streams_;
    std::size_t nextPut_ GUARDED_BY(mutex_) = 0;
    std::size_t nextGet_ GUARDED_BY(mutex_) = 0;
    std::int64_t putLeft_ GUARDED_BY(mutex_) = 0;
    std::int64_t getLeft_ GUARDED_BY(mutex_) = 0;
    std::vector<FileResult> putResults_ GUARDED_BY(mutex_);
    std::vector<FileResult> getResults_ GUARDED_BY(mutex_);
};

// The batch's files as the progress tells them: its first file is the one at hand.
template <typename Item>
void Begin(ProjectRecord& project, std::span<const Item> items) {
    if (items.empty()) return;
    const Item& first = items.front();
    project.tally.SetCurrent(FileAtHand(first.folder, first.name));
}

template <typename Item>
void Settle(ProjectRecord& project, std::span<const Item> items, const std::vector<FileResult>& results) {
    for (std::size_t i = 0; i < items.size(); ++i)
        project.tally.Settled(items[i].size, i < results.size() && results[i] == FileResult::Stored);
}

// A large file goes as a delta of the server's copy where the server can rebuild it; where it
// holds none, or the rebuilt file was not this one, it goes whole.
std::vector<FileResult> Put(protocol::ServerConnection& connection, std::span<const protocol::BatchPutItem> items) {
    if (items.size() == 1 && items[0].size >= protocol::kDeltaLeastSize && protocol::DeltaTransferInForce(connection)) {
        const FileResult r = protocol::PutDelta(connection, items[0]);
        if (r == FileResult::Stored || r == FileResult::NoWriteAccess || r == FileResult::NoDiscSpace ||
            r == FileResult::Dropped)
            return {r};
    }
    return protocol::PutBatch(connection, items);
}

// The other way: against the local copy, where there is one.
std::vector<FileResult> Get(protocol::ServerConnection& connection, std::span<const protocol::BatchGetItem> items,
                            int slot) {
    if (items.size() == 1 && items[0].size >= protocol::kDeltaLeastSize && protocol::DeltaTransferInForce(connection)) {
        const FileResult r = protocol::GetDelta(connection, items[0], slot);
        if (r == FileResult::Stored || r == FileResult::TooLarge || r == FileResult::Dropped) return {r};
    }
    return protocol::GetBatch(connection, items, slot);
}

// Takes batches until the queue is empty, the connection breaks, the client shuts down or the user
// pauses the project.
void Work(protocol::ServerConnection& connection, SharedWork& work, const protocol::ShutdownSignal& shutdown,
          int slot, ProjectRecord& project) {
    // A batch that broke off closed the connection: it takes no more batches, which would only
    // fail one after another and leave nothing for the other streams to carry.
    while (!shutdown.IsSet() && !project.paused.load() && protocol::BatchTransferInForce(connection) &&
           connection.session.socket->IsConnected()) {
        const SharedWork::Range r = work.Take();
        if (r.Empty()) return;
        std::vector<FileResult> results;
        if (r.upload) {
            Begin(project, work.Uploads(r));
            results = Put(connection, work.Uploads(r));
            Settle(project, work.Uploads(r), results);
        } else {
            Begin(project, work.Downloads(r));
            results = Get(connection, work.Downloads(r), slot);
            Settle(project, work.Downloads(r), results);
        }
        work.Done(r, results);
    }
}

template <typename Item>
void LargestFirst(std::vector<Item>& items) {
    const auto own = [](const Item& item) { return item.size >= kOwnBatchSize ? item.size : std::int64_t{0}; };
    std::stable_sort(items.begin(), items.end(), [&own](const Item& a, const Item& b) { return own(a) > own(b); });
}

// One round over everything queued; what failed stays in the queue for another round.
void RunRound(SyncContext& context, BatchQueue& queue) {
    // Files large enough for a batch of their own go first, the largest first, and the small ones
    // fill in behind them: a large file taken last would keep one stream busy while the others
    // have ended. The results follow the queue's new order.
    LargestFirst(queue.uploads);
    LargestFirst(queue.downloads);
    const std::size_t files = queue.uploads.size() + queue.downloads.size();
    const int streams = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, context.settings.transferStreams)), files));
    SharedWork work(queue.uploads, queue.downloads, streams);
    {
        // A pass outside a session's start opens streams of its own for its time.
        std::optional<BatchStreamPool> own;
        if (context.streams == nullptr && streams > 1) own.emplace(context, streams - 1);
        BatchStreamPool* pool = context.streams != nullptr ? context.streams : own ? &*own : nullptr;
        const BatchStreamPool::Task task = [&context, &work](protocol::ServerConnection& connection, int slot) {
            Work(connection, work, context.shutdown, slot, context.project);
        };
        const auto alongside = [&context, &work] {
            Work(context.connection, work, context.shutdown, 0, context.project);
            // The session's own connection waits for the others; its keep-alive thread holds it meanwhile.
            protocol::BeginLocalWork(context.connection);
        };
        if (pool != nullptr) pool->Run(streams - 1, task, alongside);
        else alongside();
        (void)protocol::EndLocalWork(context.connection);
    }
    BatchQueue failed;
    const std::vector<FileResult> putResults = work.PutResults();
    const std::vector<FileResult> getResults = work.GetResults();
    // What no stream took (a pause, a shutdown, broken connections) is no longer under way.
    const auto untaken = [&](std::int64_t size, FileResult r, bool taken) {
        if (!taken && r == FileResult::Failed) context.project.tally.Settled(size, false);
    };
    for (std::size_t i = 0; i < queue.uploads.size(); ++i) untaken(queue.uploads[i].size, putResults[i], work.Taken(true, i));
    for (std::size_t i = 0; i < queue.downloads.size(); ++i)
        untaken(queue.downloads[i].size, getResults[i], work.Taken(false, i));
    for (std::size_t i = 0; i < queue.uploads.size(); ++i) {
        const FileResult r = putResults[i];
        if (r == FileResult::Stored) context.project.filesSent.fetch_add(1);
        // Not stored for all that: the session has failed, though the rest goes on.
        if (r == FileResult::NoDiscSpace) ++context.counters.queuedFailures;
        if (Failure(r)) failed.uploads.push_back(std::move(queue.uploads[i]));
    }
    for (std::size_t i = 0; i < queue.downloads.size(); ++i) {
        const FileResult r = getResults[i];
        if (r == FileResult::Stored) context.project.filesReceived.fetch_add(1);
        if (Failure(r)) failed.downloads.push_back(std::move(queue.downloads[i]));
    }
    queue = std::move(failed);
}

}  // namespace

void RunBatches(SyncContext& context) {
    if (context.batches.Empty()) return;
    BatchQueue queue = std::move(context.batches);
    context.batches.Clear();
    for (int round = 0; round < 2 && !queue.Empty() && !context.shutdown.IsSet() && !context.project.paused.load();
         ++round) {
        // A second round's files are under way again.
        if (round > 0) {
            for (const auto& item : queue.uploads) context.project.tally.Planned(item.size);
            for (const auto& item : queue.downloads) context.project.tally.Planned(item.size);
        }
        RunRound(context, queue);
    }
    context.counters.queuedFailures += static_cast<std::int32_t>(queue.uploads.size() + queue.downloads.size());
}

}  // namespace quillet::sync
