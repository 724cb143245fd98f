#include "services/storage/project_hash_cache.h"

#include "services/storage/server_list.h"

namespace quillet::storage {

std::optional<std::string> ProjectHashCache::TotalHash(const std::string& project, const std::string& root,
                                                       const std::atomic<bool>* stop, bool stale) {
    std::lock_guard lock(mutex_);
    Entry& e = entries_[project];
    // Watching starts before the walk, so a change during the walk is seen afterwards.
    if (!e.watch) e.watch = std::make_unique<platform::FolderWatch>(root);
    const std::uint64_t before = e.watch->Generation();
    if (e.hash && (stale || (e.watch->Reliable() && before == e.generation))) return e.hash;
    std::optional<std::string> hash = ProjectTotalHash(root, stop);
    const std::uint64_t after = e.watch->Generation();
    if (hash && e.watch->Reliable() && after == before) {
        e.hash = hash;
        e.generation = after;
    } else {
        e.hash.reset();
        // A root that appeared or went since the watch began is watched afresh next time.
        if (!e.watch->Reliable()) e.watch.reset();
    }
    return hash;
}

void ProjectHashCache::Invalidate(const std::string& project) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(project);
    if (it != entries_.end()) it->second.hash.reset();
}

}  // namespace quillet::storage
