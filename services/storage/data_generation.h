#pragma once
// The identity and change counter of the data folder, kept in DATA/generation so that they
// travel with a backup of it. Clients that announce the feature get both at login and can tell
// a restored or replaced server from the one they synced with. Thread-safe.

#include "protocol/peer_features.h"

#include <cstdint>
#include <mutex>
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
    [[nodiscard]] protocol::ServerGeneration Current() const;
    // Counts changes of the project files (files stored or deleted) and writes the file once: a
    // batch's group of stored files costs one write, not one per file.
    void Advance(std::uint64_t changes = 1);

private:
    const std::string path_;
    mutable std::mutex mutex_;  // guards value_ and the writing of the file
    protocol::ServerGeneration value_;
};

// Gives a data folder its identity unless it has one; for `init`. false when it cannot be written.
[[nodiscard]] bool EnsureDataGeneration(const std::string& dataFolder);

}  // namespace quillet::storage
