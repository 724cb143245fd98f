#pragma once
// ProjectChanges: the connections that watch a project, and the news for them that files of it
// were stored or deleted. A change wakes every watcher of the project but those of the PC that
// made it: a PC learns of its own changes from its own session. Thread-safe.

#include "platform/mutex.h"
#include "platform/thread_annotations.h"
#include "platform/wake_event.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace quillet::storage {

class ProjectChanges {
public:
    class Watcher {
    public:
        Watcher(std::string project, std::string pc, platform::WakeEvent wake)
            : project_(std::move(project)), pc_(std::move(pc)), wake_(std::move(wake)) {}
        // The changes told since the last Take (0: none); clears the wake.
        [[nodiscard]] std::uint64_t Take() {
            wake_.Clear();
            return pending_.exchange(0);
        }
        // Readable in a PollSockets wait once there is news or the server stops.
        [[nodiscard]] const platform::WakeEvent& Wake() const { return wake_; }

    private:
        friend class ProjectChanges;
        const std::string project_, pc_;
        platform::WakeEvent wake_;
        std::atomic<std::uint64_t> pending_{0};
    };

    // Removes its watcher when it goes.
    class Registration {
    public:
        Registration(ProjectChanges& owner, std::shared_ptr<Watcher> watcher)
            : owner_(owner), watcher_(std::move(watcher)) {}
        ~Registration() { owner_.Remove(watcher_.get()); }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        [[nodiscard]] Watcher& Get() const { return *watcher_; }

    private:
        ProjectChanges& owner_;
        std::shared_ptr<Watcher> watcher_;
    };

    // A watcher of project for the PC pc (PcKey); null when no wake event can be had.
    [[nodiscard]] std::unique_ptr<Registration> Watch(const std::string& project, const std::string& pc);
    // count files of project were stored or deleted by the PC pc.
    void Changed(const std::string& project, const std::string& pc, std::uint64_t count = 1);
    // Wakes every watcher: the server is stopping.
    void WakeAll();
    [[nodiscard]] std::size_t Watchers(const std::string& project) const;

private:
    void Remove(const Watcher* watcher);

    mutable platform::Mutex mutex_;
    std::multimap<std::string, std::shared_ptr<Watcher>> watchers_ GUARDED_BY(mutex_);  // by project
};

// The PC a session belongs to, as the server counts its places: the user and the client name.
[[nodiscard]] inline std::string PcKey(const std::string& user, const std::string& client) {
    return user + '\n' + client;
}

}  // namespace quillet::storage
