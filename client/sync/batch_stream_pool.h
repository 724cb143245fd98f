#pragma once
// The extra connections of a session's batch transfers (TransferStreams - 1 beside the session's
// own). They are opened as soon as the session's own connection is logged in, each on a thread of
// its own, so that their connect, key agreement and login overlap the fetch of the server's list
// and the comparison instead of following it; they then stay logged in (their keep-alive thread
// holds them) and take each pass's batches until the pool is closed. A stream that cannot be
// opened is left out: the others, and the session's own connection, carry its share.

#include "platform/mutex.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/timing.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillet::sync {

struct SyncContext;

class BatchStreamPool {
public:
    // What a stream does with a pass: its connection, logged in, and its slot (1 … for the
    // temporary files' names).
    using Task = std::function<void(protocol::ServerConnection&, int slot)>;

    // A pool of `extra` streams (at most TransferStreams - 1) when the session's connection has
    // batch transfers in force; otherwise it holds none. The context must outlive the pool.
    BatchStreamPool(SyncContext& context, int extra);
    // Closes the streams and waits for their threads.
    ~BatchStreamPool();
    BatchStreamPool(const BatchStreamPool&) = delete;
    BatchStreamPool& operator=(const BatchStreamPool&) = delete;

    // Begins opening the streams, once (later calls do nothing).
    void Start();
    // Runs task on up to `wanted` streams while the caller runs alongside, and returns once each
    // has ended it. A stream still opening takes it once it has logged in; one that fails to open
    // ends it without running it.
    void Run(int wanted, const Task& task, const std::function<void()>& alongside);
    // Every stream logs out (unless the client shuts down) and ends; returns at once.
    void Close();

private:
    enum class State { Opening, Open, Failed, Ended };

    void Serve(std::size_t index);
    // A fresh connection, logged in; null when the server does not let the stream in.
    std::unique_ptr<protocol::ServerConnection> Open();

    SyncContext& context_;
    const protocol::SessionTexts texts_;
    // What each stream's connection takes from the session's own, copied before the threads start.
    protocol::Timing timing_;  // without the back-off after a refused login
    std::string projectRoot_;
    std::string globalKey_;
    std::uint32_t announce_ = 0;
    protocol::ConnectRoute* route_ = nullptr;
    protocol::NoticeSink* notices_ = nullptr;

    mutable platform::Mutex mutex_;
    std::condition_variable changed_;
    bool closing_ GUARDED_BY(mutex_) = false;
    std::vector<State> states_ GUARDED_BY(mutex_);
    std::vector<const Task*> tasks_ GUARDED_BY(mutex_);  // posted by Run, cleared once run
    std::size_t extra_ = 0;
    std::vector<std::jthread> threads_;                  // joined by the destructor; the owner's thread only
};

}  // namespace quillet::sync
