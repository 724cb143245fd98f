#pragma once
// A copy of a server's data folder that is consistent while the server runs: new sessions are
// refused (DATA/backup.lock) and the copy begins once the sessions that began before have ended
// (DATA/sessions.lock), so no file is copied half-stored. The copy holds neither lock file nor
// the server's temporary files, so a server restored from it accepts sessions at once.

#include <functional>
#include <iosfwd>
#include <string>

namespace quillet::storage {

struct BackupRequest {
    std::string dataFolder;
    std::string configFile;  // copied too when it lies outside the data folder
    std::string out;         // a folder that does not exist yet, or an empty one
    int waitSeconds = 300;   // for the running sessions to end
    int pollMs = 100;        // how often the sessions lock is tried meanwhile
};

struct BackupOutcome {
    bool ok = false;
    std::string message;  // what was written (ok), or why nothing usable was
};

// progress receives a line while the backup waits for sessions; interrupted is asked between
// files (a termination signal): a backup that stops removes its partial copy. The lock is
// removed however the backup ends.
[[nodiscard]] BackupOutcome MakeBackup(const BackupRequest& request, std::ostream& progress,
                                       const std::function<bool()>& interrupted);

}  // namespace quillet::storage
