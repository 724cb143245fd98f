#pragma once
// What the connections share about projects at run time: which project is being rescanned and
// how many clients are logged in.

#include <map>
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
    // Counts a logged-in session of one client and user on a project; true when one was open
    // already. A client opens a second session of a project only for a parallel transfer.
    bool OpenClientSession(const std::string& project, const std::string& user, const std::string& client) {
        std::lock_guard lock(mutex_);
        return ++sessions_[SessionKey(project, user, client)] > 1;
    }
    void CloseClientSession(const std::string& project, const std::string& user, const std::string& client) {
        std::lock_guard lock(mutex_);
        const auto it = sessions_.find(SessionKey(project, user, client));
        if (it != sessions_.end() && --it->second <= 0) sessions_.erase(it);
    }

    // Held while an upload takes its place under its real name (see StoreUpload).
    [[nodiscard]] std::mutex& PlacementLock() { return placement_; }

private:
    static std::string SessionKey(const std::string& project, const std::string& user, const std::string& client) {
        return project + '\n' + user + '\n' + client;
    }

    mutable std::mutex mutex_;  // guards every member
    std::set<std::string> rescanning_;
    int clients_ = 0;
    std::mutex placement_;  // guards no member: the replacement of project files
    std::map<std::string, int> sessions_;  // open sessions by project, user and client
};

}  // namespace quillet::storage
