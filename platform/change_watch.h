#pragma once
// ChangeWatch: notices changes in a folder tree (files written, created, removed, renamed, their
// times set) without reading the tree. Folders created in the tree later are watched as well.
// One thread waits; Interrupt may be called from any other.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::platform {

enum class ChangeWait {
    Timeout,      // nothing within the wait
    Changed,      // at least one change that counts
    Interrupted,  // Interrupt was called
    RootGone,     // the root was removed or moved away; nothing is watched any more
};

// What the waits have seen since it was last taken.
struct ChangeSet {
    // The folders (native paths) in which files were written, made, removed, renamed or had
    // their times set.
    std::set<std::string> folders;
    // Something beyond files in known folders changed: a folder was made, removed or moved, the
    // root went, or records were lost. Only a walk of the whole tree tells what is there now.
    bool beyondFiles = false;
};

class ChangeWatch {
public:
    // passOver: file names whose changes do not count (the scan never records them). null when
    // the system gives no watch (too many watchers of this user, for one).
    [[nodiscard]] static std::unique_ptr<ChangeWatch> Create(std::function<bool(std::string_view)> passOver);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // Watches root and every folder below it; symbolic links are never followed. false when the
    // root itself cannot be watched. Folders beyond the system's watch limit stay unwatched
    // (LimitReached tells).
    [[nodiscard]] bool WatchTree(const std::string& root);
    // Waits up to timeoutMs (-1: without limit) for changes or Interrupt.
    [[nodiscard]] ChangeWait Wait(int timeoutMs);
    // Ends the current or next Wait with Interrupted.
    void Interrupt();
    // The system's limit of watches was met at some point: part of the tree is not watched.
    [[nodiscard]] bool LimitReached() const { return limitReached_; }
    // What the waits since the last call have seen, and a fresh start. WatchTree starts afresh
    // with nothing seen.
    [[nodiscard]] ChangeSet TakeChanges();

private:
    class Folders;
    ChangeWatch(std::intptr_t watchDescriptor, std::intptr_t wakeDescriptor,
                std::function<bool(std::string_view)> passOver);
    enum class Place { Root, Below };
    void WatchFolder(const std::string& path, Place place);
    void DropWatches();
    bool StartRead();  // Windows: the read that gathers the next changes

    std::intptr_t watch_;  // descriptors, or HANDLEs on Windows
    std::intptr_t wake_;
    std::function<bool(std::string_view)> passOver_;
    std::unique_ptr<Folders> folders_;
    std::vector<unsigned char> buffer_;   // one read's records
    std::vector<unsigned char> records_;  // Windows: the last read's, while the next one fills buffer_
    ChangeSet seen_;
    bool limitReached_ = false;
};

}  // namespace quillet::platform
