#include "services/storage/project_hash_cache.h"

#include "services/storage/server_list.h"

namespace quillet::storage {

void ProjectHashCache::Look(Entry& e) {
    if (!e.watch || e.watch->LimitReached()) {
        e.current = false;
        return;
    }
    switch (e.watch->Wait(0)) {
        case platform::ChangeWait::Timeout: return;
        case platform::ChangeWait::RootGone:
            e.watch.reset();  // watched anew at the next login
            break;
        case platform::ChangeWait::Changed:
        case platform::ChangeWait::Interrupted: break;
    }
    e.current = false;
}

std::optional<std::string> ProjectHashCache::TotalHash(const std::string& project, const std::string& root,
                                                       const std::atomic<bool>* stop, Age age) {
    std::lock_guard lock(mutex_);
    Entry& e = entries_[project];
    if (!e.watch) {
        // Watching starts before the walk, so a change during the walk is seen after it.
        e.current = false;
        e.watch = platform::ChangeWatch::Create(nullptr);
        if (e.watch && !e.watch->WatchTree(root)) e.watch.reset();
    }
    Look(e);
    if (e.hash && (e.current || age == Age::MayBeStale)) return e.hash;
    std::optional<std::string> hash = ProjectTotalHash(root, stop);
    if (!hash) return hash;
    e.hash = hash;
    e.current = true;
    Look(e);
    return hash;
}

void ProjectHashCache::Invalidate(const std::string& project) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(project);
    if (it != entries_.end()) it->second.current = false;
}

}  // namespace quillet::storage
