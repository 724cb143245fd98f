#pragma once
// The MD5 of a file while it is being written, computed on a thread of its own that reads back
// what the writer says it has written. The writer hands over no bytes: copies made inside the
// kernel are hashed too, and the digest is of the file as it stands, not of a buffer that was
// meant for it. The file must be one that only this writer changes (a temporary file).

#include "platform/file.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <condition_variable>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace quillet::protocol::batch {

class WrittenMd5 {
public:
    // Opens path once more for reading; Started() says whether that worked.
    explicit WrittenMd5(const std::string& path);
    ~WrittenMd5();
    WrittenMd5(const WrittenMd5&) = delete;
    WrittenMd5& operator=(const WrittenMd5&) = delete;

    [[nodiscard]] bool Started() const { return started_; }
    // The file's first total bytes are written (total only grows).
    void Written(std::int64_t total);
    // The writer is done: the digest of the file's first size bytes (32 lower-case hex digits) once
    // they are read back; nullopt when fewer were written or they could not be read. Called once.
    [[nodiscard]] std::optional<std::string> Final(std::int64_t size);

private:
    void Work();

    platform::File file_;  // read by the worker only
    bool started_ = false;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    std::int64_t written_ GUARDED_BY(mutex_) = 0;
    std::optional<std::int64_t> finalSize_ GUARDED_BY(mutex_);
    std::optional<std::string> result_ GUARDED_BY(mutex_);
    bool done_ GUARDED_BY(mutex_) = false;
    bool stop_ GUARDED_BY(mutex_) = false;
    // Last: started once everything above exists, joined before it goes.
    std::jthread worker_;
};

}  // namespace quillet::protocol::batch
