#pragma once
// ProjectHashCache: the total hash of each project, kept between logins so that a login does not
// walk the whole project folder when nothing in it changed. A project's folder is watched
// (platform::ChangeWatch) from its first login on; the cached hash stands while the watch has
// seen no change and the server has not stored or removed a file of the project itself
// (Invalidate). A project whose folder cannot be watched (no watch to be had, the watch limit
// met, the root gone) is walked at every login, as without the cache.
//
// Thread-safe: connections of any project may ask at the same time; a walk runs under the lock,
// so two logins never walk one project twice at once.

#include "platform/change_watch.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillet::storage {

class ProjectHashCache {
public:
    // The project's total hash, from the cache or a fresh walk of root; nullopt when the folder
    // cannot be scanned. MayBeStale: a hash that may be out of date is good enough (a transfer
    // slot's login, which never reads it) when one is known.
    enum class Age { Current, MayBeStale };
    [[nodiscard]] std::optional<std::string> TotalHash(const std::string& project, const std::string& root,
                                                       const std::atomic<bool>* stop, Age age = Age::Current);
    // The server changed a file of the project itself.
    void Invalidate(const std::string& project);

private:
    struct Entry {
        std::unique_ptr<platform::ChangeWatch> watch;  // null: not watched
        std::optional<std::string> hash;               // the last one walked
        bool current = false;  // hash is the folder's as it is now
    };
    // Takes what the watch has seen: current is cleared by any change, or when it cannot tell.
    static void Look(Entry& e);

    std::mutex mutex_;  // guards entries_ and every entry's watch
    std::map<std::string, Entry> entries_;
};

}  // namespace quillet::storage
