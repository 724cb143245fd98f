#pragma once
// The identity and change counter of the data folder, kept in DATA/generation so that they
// travel with a backup of it. Clients that announce the feature get both at login and can tell
// a restored or replaced server from the one they synced with. Thread-safe.

#include "platform/mutex.h"
#include "protocol/peer_features.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::storage {

class DataGeneration {
public:
    explicit DataGeneration(std::string dataFolder);
    DataGeneration(const DataGeneration&) = delete;
    DataGeneration& operator=(const DataGeneration&) = delete;

    // Reads the file; a missing or unreadable one is replaced by a fresh identity (clients then
    // treat the server as new, which never deletes anything). note tells what happened when it
    // is worth a log line.
    [[nodiscard]] bool Open(std::string& note);
    // Counts changes of the project files (files stored or deleted), in memory only: an upload
    // costs no write of the file.
    void Advance(std::uint64_t changes = 1);
    // The generation to tell a client. The file is written first, so that after a crash it never
    // holds less than a client was told; when that write fails, the one the file holds.
    [[nodiscard]] protocol::ServerGeneration Announce();
    // Writes the counter when it moved since the last write: at the end of a session and at
    // shutdown, so that a backup of the data folder carries close to the counter of its day, and
    // never more.
    void Flush();

private:
    bool WriteLocked() REQUIRES(mutex_);

    const std::string path_;
    platform::Mutex mutex_;  // also keeps the writes of the file apart
    bool opened_ GUARDED_BY(mutex_) = false;
    protocol::ServerGeneration value_ GUARDED_BY(mutex_);
    std::optional<protocol::ServerGeneration> written_ GUARDED_BY(mutex_);  // what the file holds, if ours
};

// Gives a data folder its identity unless it has one; for `init`. false when it cannot be written.
[[nodiscard]] bool EnsureDataGeneration(const std::string& dataFolder);

}  // namespace quillet::storage
