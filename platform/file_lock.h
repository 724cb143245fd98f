#pragma once
// A lock on a file that every process of the machine sees (flock): held by many at once (Shared)
// or by one alone (Exclusive), and released when the object goes, however the process ends.

#include <cstdint>
#include <memory>
#include <string>

namespace quillet::platform {

class FileLock {
public:
    enum class Kind { Shared, Exclusive };
    struct Attempt;
    // Makes the file when it is missing (readable by everyone: it holds nothing, and processes
    // of other users may take the lock too) and takes the lock without waiting.
    [[nodiscard]] static Attempt TryTake(const std::string& path, Kind kind);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    explicit FileLock(std::intptr_t fd) : fd_(fd) {}
    std::intptr_t fd_;  // the lock goes with the descriptor (a HANDLE on Windows)
};

struct FileLock::Attempt {
    std::unique_ptr<FileLock> lock;  // set when taken
    bool heldElsewhere = false;      // not taken because another holder stands in the way
    // Neither: the file could not be made or opened.
};

}  // namespace quillet::platform
