#pragma once
// What the connections share about projects at run time: which project is being rescanned and
// which client PCs are logged in. Thread-safe.

#include "platform/mutex.h"
#include "services/storage/server_timing.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <string>

namespace quillet::storage {

class ProjectRegistry {
public:
    // A wait for a rescan looks at the server's stop flag as often as the timing says.
    explicit ProjectRegistry(const ServerTiming& timing = {}) : stopLook_(timing.rescanStopLookMs) {}

    // false when a rescan of the project already runs.
    bool BeginRescan(const std::string& project);
    void EndRescan(const std::string& project);
    // Waits up to wait for the rescan of the project that runs now to end; a rescan begun after
    // that one does not hold the caller any longer. false when it still runs at the end, or the
    // server stops meanwhile.
    [[nodiscard]] bool WaitForRescan(const std::string& project, std::chrono::milliseconds wait,
                                     const std::atomic<bool>& stop);
    // Logins inside WaitForRescan now.
    [[nodiscard]] int LoginsWaiting() const;

    // Takes a place among maxClients for the PC that client names, logged in as user; the
    // further sessions of a PC that holds one (its transfer streams, its other projects) share
    // it. false when the PC holds none and all are taken.
    bool AdmitClient(const std::string& user, const std::string& client, int maxClients);
    // One session of the PC ended; its place is free with the last one.
    void ReleaseClient(const std::string& user, const std::string& client);

    // Counts a logged-in session of one client and user on a project; true when one was open
    // already. A client opens a second session of a project only for a parallel transfer.
    bool OpenClientSession(const std::string& project, const std::string& user, const std::string& client);
    void CloseClientSession(const std::string& project, const std::string& user, const std::string& client);

    // Held while an upload takes its place under its real name (see StoreUpload).
    [[nodiscard]] platform::Mutex& PlacementLock() { return placement_; }

private:
    const std::chrono::milliseconds stopLook_;
    // Whether the rescan numbered running of the project has ended.
    [[nodiscard]] bool RescanEnded(const std::string& project, std::uint64_t running) const REQUIRES(mutex_);

    mutable platform::Mutex mutex_;
    std::condition_variable rescanEnded_;
    std::map<std::string, std::uint64_t> rescanning_ GUARDED_BY(mutex_);  // project → number of the rescan running
    std::uint64_t rescans_ GUARDED_BY(mutex_) = 0;                        // rescans begun since the start
    int loginsWaiting_ GUARDED_BY(mutex_) = 0;
    std::map<std::string, int> pcs_ GUARDED_BY(mutex_);       // sessions of each logged-in PC, by user and client
    std::map<std::string, int> sessions_ GUARDED_BY(mutex_);  // open sessions by project, user and client
    platform::Mutex placement_;  // guards no member: the replacement of project files
};

}  // namespace quillet::storage
