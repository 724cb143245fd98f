#pragma once
// ProjectRecord: one configured project with its settings, filters and run-time flags.
//
// The settings are written once while the configuration is read and are read-only afterwards.
// The password texts are changed on the user-interface thread while a sync thread may read them
// for its next login, so they sit behind a mutex; the flags are atomics.

#include "client/sync/transfer_tally.h"
#include "platform/mutex.h"
#include "protocol/notice_sink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// No more filters of each kind are read for one project.
inline constexpr std::size_t kMaxProjectFilters = 100;

class ProjectRecord : public protocol::ProjectHandle {
public:
    ProjectRecord() = default;
    ProjectRecord(const ProjectRecord&) = delete;
    ProjectRecord& operator=(const ProjectRecord&) = delete;

    // The client name its logins carry (ClientSettings::LoginName), set when the project starts.
    std::string clientName;
    std::string projectName;
    std::int32_t projectNumber = 0;  // N of its "Project%d" element, 1 for the first
    std::string rootFolder;
    std::string userName;
    std::string elementName;  // "Project%d", to find the element again for a password rewrite
    std::vector<std::string> folderFilters;  // at most kMaxProjectFilters
    std::vector<std::string> fileFilters;    // at most kMaxProjectFilters

    // Set when the project's threads start and after every successful socket replacement;
    // cleared when they stop. Only active projects are triggered.
    std::atomic<bool> active{false};
    std::atomic<bool> moreToDo{false};
    std::atomic<bool> socketHandOver{false};
    // Bits of deletion_guard.h: the guards that held the last session's deletions, and those the
    // user has confirmed for the next one (which clears them once it has compared).
    std::atomic<unsigned> heldDeletions{0};
    std::atomic<unsigned> confirmedDeletions{0};
    // Files moved in the current cycle, counted by the sync thread and the transfer threads.
    std::atomic<std::int32_t> filesSent{0};
    std::atomic<std::int32_t> filesReceived{0};
    std::atomic<std::int32_t> filesDeleted{0};  // on either side
    std::atomic<std::int32_t> conflictsKept{0};
    // The user paused the project: no cycle starts, and a running session stops after the files
    // under way. Set on the user-interface thread, read by the sync and transfer threads.
    std::atomic<bool> paused{false};
    // A cycle runs (scan, waiting for its turn, session, repeats).
    std::atomic<bool> cycleRunning{false};
    // The running session's files decided on and settled.
    sync::TransferTally tally;

    [[nodiscard]] std::string UserPassword() const;
    void SetUserPassword(std::string password);

    // Records a change for the next session, replacing one that is still pending.
    void SetPasswordChange(std::string oldPassword, std::string newPassword);
    [[nodiscard]] bool IsPasswordChangePending() const;
    // The new password stays readable after this, for storing it.
    void ClearPasswordChangePending();
    [[nodiscard]] std::string OldPassword() const;
    [[nodiscard]] std::string NewPassword() const;

private:
    mutable platform::Mutex passwordMutex_;
    std::string userPassword_ GUARDED_BY(passwordMutex_);  // plain
    bool passwordChangePending_ GUARDED_BY(passwordMutex_) = false;
    std::string oldPassword_ GUARDED_BY(passwordMutex_);
    std::string newPassword_ GUARDED_BY(passwordMutex_);
};

}  // namespace quillet
