#pragma once
// What the connections share about projects at run time: which project is being rescanned and
// how many clients are logged in.

#include <mutex>
#include <set>
#include <string>

namespace quillet::storage {

class ProjectRegistry {
public:
    // false when a rescan of the project already runs.
    bool BeginRescan(const std::string& project) {
        std::lock_guard lock(mutex_);
        return rescanning_.insert(project).second;
    }
    void EndRescan(const std::string& project) {
        std::lock_guard lock(mutex_);
        rescanning_.erase(project);
    }
    [[nodiscard]] bool IsRescanning(const std::string& project) const {
        std::lock_guard lock(mutex_);
        return rescanning_.count(project) != 0;
    }
    // Takes one of maxClients places; false when all are taken.
    bool AdmitClient(int maxClients) {
        std::lock_guard lock(mutex_);
        if (clients_ >= maxClients) return false;
        ++clients_;
        return true;
    }
    void ReleaseClient() {
        std::lock_guard lock(mutex_);
        if (clients_ > 0) --clients_;
    }

    // Held while an upload takes its place under its real name (see StoreUpload).
    [[nodiscard]] std::mutex& PlacementLock() { return placement_; }

private:
    mutable std::mutex mutex_;  // guards both members
    std::set<std::string> rescanning_;
    int clients_ = 0;
    std::mutex placement_;  // guards no member: the replacement of project files
};

}  // namespace quillet::storage
