#pragma once
// SharedFlush: the file-system flushes of the connections' commit threads, shared. A flush that
// begins after a caller's writes have been made covers them, so a caller that arrives while one
// runs waits for the next one, which one of the waiting callers runs for all of them. Four
// streams that each flushed the whole file system twice per group waited mostly for each other's
// flushes. Thread-safe.

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quillet::storage {

class SharedFlush {
public:
    // flush makes durable what was written to the file system that holds the path it is given
    // (platform::SyncFileSystem, or a test's stand-in).
    using FlushOne = std::function<bool(const std::string&)>;
    explicit SharedFlush(FlushOne flush);
    SharedFlush();

    // Everything written before this call to the file system that holds path is durable when
    // this returns true: a flush of that path began after the call and succeeded.
    [[nodiscard]] bool Flush(const std::string& path);

private:
    struct Line {
        std::uint64_t asked = 0;    // callers numbered in order of arrival
        std::uint64_t covered = 0;  // callers up to this number were covered by the last flush
        bool running = false;
        bool lastOk = false;  // how the last flush ended
    };

    const FlushOne flush_;
    platform::Mutex mutex_;
    std::condition_variable done_;
    std::map<std::string, Line> lines_ GUARDED_BY(mutex_);  // by path
};

}  // namespace quillet::storage
