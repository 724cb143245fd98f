#include "services/storage/project_list_cache.h"

#include "platform/file_system.h"

#include <algorithm>
#include <vector>

namespace quillet::storage {
namespace {

// Rounds of reading the watch's records before a login gives up putting them down to folders:
// a flood of changes is met by one walk.
constexpr int kMaxDrainRounds = 16;

}  // namespace

bool ProjectListCache::Refresh(Entry& e, const std::string& root) {
    for (int round = 0;; ++round) {
        const platform::ChangeWait w = e.watch->Wait(0);
        if (w == platform::ChangeWait::Timeout) break;
        if (w == platform::ChangeWait::RootGone) {
            e.watch.reset();  // watched anew before the walk
            return false;
        }
        if (round == kMaxDrainRounds) return false;
    }
    if (e.watch->LimitReached()) return false;
    platform::ChangeSet changes = e.watch->TakeChanges();
    if (changes.beyondFiles) return false;
    if (changes.folders.empty()) return true;
    std::vector<std::string_view> relatives;
    relatives.reserve(changes.folders.size());
    for (const std::string& folder : changes.folders) {
        std::string_view relative(folder);
        if (relative == root) {
            relative = {};
        } else if (relative.size() > root.size() && relative.starts_with(root) &&
                   relative[root.size()] == platform::kPathSeparator) {
            relative.remove_prefix(root.size() + 1);
        } else {
            return false;  // not below the root: nothing that a folder of the list can stand for
        }
        relatives.push_back(relative);
    }
    // Writers may still hold the listing; the copy shares every folder that is not read again.
    auto listing = std::make_shared<ProjectListing>(*e.listing);
    if (!listing->RefreshFolders(root, relatives)) return false;
    e.listing = std::move(listing);
    return true;
}

std::shared_ptr<const ProjectListing> ProjectListCache::UpToDate(Entry& e, const std::string& root,
                                                                  const std::atomic<bool>* stop, Age age) {
    if (e.listing && age == Age::MayBeStale) return e.listing;
    if (e.listing && e.current && e.watch && Refresh(e, root)) return e.listing;
    // A walk. Watching (again) starts before it: what changes during the walk is read after it.
    e.current = false;
    if (!e.watch) {
        e.watch = platform::ChangeWatch::Create(nullptr);
        if (e.watch && !e.watch->WatchTree(root)) e.watch.reset();
    } else if (!e.watch->LimitReached() && !e.watch->WatchTree(root)) {
        // Watched afresh: the paths it knows may be out of date after a folder moved.
        e.watch.reset();
    }
    walks_.fetch_add(1);
    std::optional<ProjectListing> walked = ProjectListing::Walk(root, stop);
    if (!walked) return nullptr;
    e.listing = std::make_shared<const ProjectListing>(std::move(*walked));
    e.current = e.watch && !e.watch->LimitReached();
    return e.listing;
}

std::optional<std::string> ProjectListCache::TotalHash(const std::string& project, const std::string& root,
                                                       const std::atomic<bool>* stop, scan::ScanRule rule,
                                                       Age age) {
    platform::MutexLock lock(mutex_);
    const auto listing = UpToDate(entries_[project], root, stop, age);
    if (!listing) return std::nullopt;
    return listing->TotalHash(rule);
}

bool ProjectListCache::WriteList(const std::string& project, const std::string& root, const UserRecord& user,
                                 const std::string& path, const Request& request, const std::atomic<bool>* stop) {
    std::shared_ptr<const ProjectListing> listing;
    std::shared_ptr<const FolderDigests> base;
    {
        platform::MutexLock lock(mutex_);
        Entry& e = entries_[project];
        listing = UpToDate(e, root, stop, Age::Current);
        if (!listing) return false;
        if (request.deltas) {
            const auto known = std::find_if(e.served.begin(), e.served.end(),
                                            [&](const Served& s) { return s.key == request.baseKey; });
            if (!request.baseKey.empty() && known != e.served.end()) base = known->folders;
            // A key stands for the content of a list, whichever rule made it: lists of both rules
            // with one key are the same list.
            const std::string& key = listing->Key(request.rule);
            if (e.served.empty() || e.served.front().key != key) {
                std::erase_if(e.served, [&](const Served& s) { return s.key == key; });
                e.served.push_front({key, std::make_shared<const FolderDigests>(listing->Digests(request.rule))});
                if (e.served.size() > kRememberedLists) e.served.pop_back();
            }
        }
    }
    return listing->Write(project, user, path, ListForm{request.rule, request.deltas, base.get()});
}

void ProjectListCache::Invalidate(const std::string& project) {
    platform::MutexLock lock(mutex_);
    const auto it = entries_.find(project);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    e.current = e.current && e.watch && !e.watch->LimitReached();
}

}  // namespace quillet::storage
