#pragma once
// ProjectListCache: each project's list in memory (ProjectListing), kept between logins so that
// neither a login's total hash nor a user's server list walks the project folder when little or
// nothing in it changed. A project's folder is watched (platform::ChangeWatch) from its first use
// on: the folders in which the watch saw files change, the server's own uploads and deletions
// among them, are read again one by one; a change the watch cannot put down to single
// folders (a folder moved, records lost) makes a walk of the whole tree. A project whose folder
// cannot be watched (no watch to be had, the watch limit met, the root gone) is walked every
// time, as without the cache.
//
// It also remembers, per project, the last few listings it wrote for clients that ask for folder
// deltas, by key, so that a later list can leave out the folders such a client holds already.
//
// Thread-safe: connections of any project may ask at the same time; bringing a project up to
// date runs under the lock, so two logins never walk one project twice at once. Writing a list
// document runs outside it.

#include "platform/change_watch.h"
#include "platform/mutex.h"
#include "services/storage/project_listing.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillet::storage {

class ProjectListCache {
public:
    // The project's total hash under rule; nullopt when the folder cannot be scanned. MayBeStale: a
    // hash that may be out of date is good enough (a transfer slot's login, which never reads it)
    // when one is known.
    enum class Age { Current, MayBeStale };
    [[nodiscard]] std::optional<std::string> TotalHash(const std::string& project, const std::string& root,
                                                       const std::atomic<bool>* stop, scan::ScanRule rule,
                                                       Age age = Age::Current);

    // How a client asked for its list.
    struct Request {
        bool deltas = false;  // the client asks for folder deltas and merges them
        std::string baseKey;  // the key of the list it holds; empty for none
        scan::ScanRule rule = scan::ScanRule::Plain;  // the session's
    };
    // Writes user's server list of the project, as it is now, to path. false when the folder
    // cannot be scanned or the document not written.
    [[nodiscard]] bool WriteList(const std::string& project, const std::string& root, const UserRecord& user,
                                 const std::string& path, const Request& request, const std::atomic<bool>* stop);

    // The server stored or removed a file of the project itself. The watch's records of that
    // change are in before the call returns (the kernel queues them with the rename or removal),
    // so a watched project reads the changed folder again at its next use; one that is not
    // watched is walked.
    void Invalidate(const std::string& project);

    // How many walks of a whole project folder the cache has made, for every project together.
    [[nodiscard]] std::size_t Walks() const { return walks_.load(); }

    // How many lists of one project are remembered for delta requests.
    static constexpr std::size_t kRememberedLists = 8;

private:
    struct Served {
        std::string key;
        std::shared_ptr<const FolderDigests> folders;
    };
    struct Entry {
        std::unique_ptr<platform::ChangeWatch> watch;  // null: not watched
        std::shared_ptr<const ProjectListing> listing;  // the last one made; shared with writers
        bool current = false;       // listing, with what the watch has seen, is the folder's now
        std::deque<Served> served;  // newest first
    };

    // The project's listing as it is now, or null when the folder cannot be scanned.
    // e is one of entries_.
    std::shared_ptr<const ProjectListing> UpToDate(Entry& e, const std::string& root, const std::atomic<bool>* stop,
                                                   Age age) REQUIRES(mutex_);
    // Reads the folders the watch told of again; false when only a walk will do.
    bool Refresh(Entry& e, const std::string& root) REQUIRES(mutex_);

    platform::Mutex mutex_;  // guards entries_ and everything in them
    std::map<std::string, Entry> entries_ GUARDED_BY(mutex_);
    std::atomic<std::size_t> walks_{0};
};

}  // namespace quillet::storage
