#include "services/storage/project_changes.h"

namespace quillet::storage {

std::unique_ptr<ProjectChanges::Registration> ProjectChanges::Watch(const std::string& project, const std::string& pc) {
    auto wake = platform::WakeEvent::Create();
    if (!wake) return nullptr;
    auto watcher = std::make_shared<Watcher>(project, pc, std::move(*wake));
    {
        platform::MutexLock lock(mutex_);
        watchers_.emplace(project, watcher);
    }
    return std::make_unique<Registration>(*this, std::move(watcher));
}

void ProjectChanges::Changed(const std::string& project, const std::string& pc, std::uint64_t count) {
    if (count == 0) return;
    platform::MutexLock lock(mutex_);
    const auto [first, last] = watchers_.equal_range(project);
    for (auto it = first; it != last; ++it) {
        Watcher& w = *it->second;
        if (w.pc_ == pc) continue;
        w.pending_.fetch_add(count);
        w.wake_.Set();
    }
}

void ProjectChanges::WakeAll() {
    platform::MutexLock lock(mutex_);
    for (auto& [project, watcher] : watchers_) watcher->wake_.Set();
}

std::size_t ProjectChanges::Watchers(const std::string& project) const {
    platform::MutexLock lock(mutex_);
    return watchers_.count(project);
}

void ProjectChanges::Remove(const Watcher* watcher) {
    platform::MutexLock lock(mutex_);
    const auto [first, last] = watchers_.equal_range(watcher->project_);
    for (auto it = first; it != last; ++it)
        if (it->second.get() == watcher) {
            watchers_.erase(it);
            return;
        }
}

}  // namespace quillet::storage
