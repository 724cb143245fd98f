#pragma once
// ProbeAhead: the looks at local files (platform::ProbeForSending) that the comparison is about to
// take, taken by a few threads a little ahead of it, in the order it will ask for them. A first
// sync asks for every file, and one thread spent most of the comparison in those system calls.
// The lookers stay at most kAhead files ahead, so a look is as fresh as the comparison's own
// would be, within a few files. Thread-safe; the destructor stops and joins the lookers.

#include "platform/file_system.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"

#include <condition_variable>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillet::sync {

class ProbeAhead {
public:
    static constexpr std::size_t kAhead = 64;

    // paths: in the order the comparison will ask; threads: how many look at once.
    ProbeAhead(std::vector<std::string> paths, int threads);
    ~ProbeAhead();
    ProbeAhead(const ProbeAhead&) = delete;
    ProbeAhead& operator=(const ProbeAhead&) = delete;

    // The look at path: the one taken ahead when path is among the next listed ones (those
    // passed over are not asked for any more), else one taken now.
    [[nodiscard]] platform::SendProbe Take(const std::string& path);

private:
    void Look();

    const std::vector<std::string> paths_;
    platform::Mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<platform::SendProbe>> probes_ GUARDED_BY(mutex_);
    std::size_t next_ GUARDED_BY(mutex_) = 0;   // the next path a looker takes
    std::size_t asked_ GUARDED_BY(mutex_) = 0;  // paths before this one are not asked for any more
    bool stop_ GUARDED_BY(mutex_) = false;
    // Last: joined before anything they use is destroyed.
    std::vector<std::jthread> lookers_;
};

}  // namespace quillet::sync
