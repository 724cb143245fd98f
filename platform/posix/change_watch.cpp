#include "platform/change_watch.h"

#include "platform/file_system.h"
#include "platform/posix/inotify_events.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace quillet::platform {
namespace {

constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                         IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                         IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// One read takes at most this much; what is left is read by the next round.
constexpr std::size_t kReadBytes = 64 * 1024;
// Reads per Wait, so that a flood of changes cannot hold the waiting thread for ever.
constexpr int kMaxReadsPerWait = 64;

using SteadyClock = std::chrono::steady_clock;

int MillisecondsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// The watched folders by watch number, and which number is the root's.
class ChangeWatch::Folders {
public:
    std::unordered_map<int, std::string> paths;
    int root = -1;
    std::string rootPath;
};

std::unique_ptr<ChangeWatch> ChangeWatch::Create(std::function<bool(std::string_view)> passOver) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return nullptr;
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        ::close(watch);
        return nullptr;
    }
    return std::unique_ptr<ChangeWatch>(new ChangeWatch(watch, wake, std::move(passOver)));
}

ChangeWatch::ChangeWatch(std::intptr_t watchDescriptor, std::intptr_t wakeDescriptor,
                         std::function<bool(std::string_view)> passOver)
    : watch_(watchDescriptor), wake_(wakeDescriptor), passOver_(std::move(passOver)),
      folders_(std::make_unique<Folders>()), buffer_(kReadBytes) {}

ChangeWatch::~ChangeWatch() {
    ::close(watch_);
    ::close(wake_);
}

void ChangeWatch::WatchFolder(const std::string& path, Place place) {
    // The root may be a link to the project's folder (the scan follows it); nothing below it is.
    const std::uint32_t events =
        place == Place::Root ? kWatchedEvents & ~static_cast<std::uint32_t>(IN_DONT_FOLLOW) : kWatchedEvents;
    const int number = ::inotify_add_watch(watch_, path.c_str(), events);
    if (number < 0) {
        if (errno == ENOSPC) limitReached_ = true;
        return;
    }
    // A folder moved inside the tree keeps its number; its path (and those below it) change.
    folders_->paths[number] = path;
    // A folder found after the watch began may hold files that no record told of.
    if (place == Place::Below) seen_.folders.insert(path);
    if (place == Place::Root) {
        folders_->root = number;
        folders_->rootPath = path;
    }
    const auto entries = ListFolderEntries(path);
    if (!entries) return;
    for (const FolderEntry& entry : *entries) {
        if (limitReached_) return;
        if (entry.kind == EntryKind::Folder) WatchFolder(path + kPathSeparator + entry.name, Place::Below);
    }
}

void ChangeWatch::DropWatches() {
    for (const auto& [number, path] : folders_->paths) (void)::inotify_rm_watch(watch_, number);
    folders_->paths.clear();
    folders_->root = -1;
    folders_->rootPath.clear();
}

ChangeSet ChangeWatch::TakeChanges() {
    ChangeSet taken = std::move(seen_);
    seen_ = ChangeSet{};
    return taken;
}

bool ChangeWatch::WatchTree(const std::string& root) {
    DropWatches();
    WatchFolder(root, Place::Root);
    seen_ = ChangeSet{};
    return folders_->root >= 0;
}

void ChangeWatch::Interrupt() {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
}

ChangeWait ChangeWatch::Wait(int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd p[2] = {{static_cast<int>(wake_), POLLIN, 0}, {static_cast<int>(watch_), POLLIN, 0}};
        const int ready = ::poll(p, 2, timeoutMs < 0 ? -1 : MillisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR) return ChangeWait::Timeout;
        if (p[0].revents & POLLIN) {
            std::uint64_t count = 0;
            (void)!::read(wake_, &count, sizeof count);
            return ChangeWait::Interrupted;
        }
        bool changed = false;
        bool rootGone = false;
        bool lostRecords = false;
        if (p[1].revents & POLLIN) {
            for (int round = 0; round < kMaxReadsPerWait; ++round) {
                const ssize_t got = ::read(watch_, buffer_.data(), buffer_.size());
                if (got <= 0) break;
                for (const InotifyRecord& r : ParseInotifyRecords(buffer_.data(), static_cast<std::size_t>(got))) {
                    if (r.mask & IN_Q_OVERFLOW) {
                        changed = true;
                        lostRecords = true;
                        seen_.beyondFiles = true;
                        continue;
                    }
                    const auto folder = folders_->paths.find(r.watch);
                    if (folder == folders_->paths.end()) continue;
                    if (r.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                        // A folder below the root that goes is told by its parent's record.
                        if (r.watch == folders_->root) {
                            rootGone = true;
                            seen_.beyondFiles = true;
                        }
                        if (r.mask & IN_IGNORED) folders_->paths.erase(folder);
                        continue;
                    }
                    if (r.name.empty()) continue;  // the folder's own attributes
                    if (r.mask & IN_ISDIR) {
                        const std::string child = folder->second + kPathSeparator + std::string(r.name);
                        // A folder made or removed is one folder to look at (with what the watch
                        // finds below a new one); a folder moved leaves paths that only a walk
                        // of the tree puts right.
                        if (r.mask & (IN_CREATE | IN_MOVED_TO)) WatchFolder(child, Place::Below);
                        if (r.mask & IN_DELETE) seen_.folders.insert(child);
                        if (r.mask & (IN_MOVED_FROM | IN_MOVED_TO)) seen_.beyondFiles = true;
                        changed = true;
                    } else if (!passOver_ || !passOver_(r.name)) {
                        changed = true;
                        seen_.folders.insert(folder->second);
                    }
                }
            }
        }
        // Folders made while records were lost are found by walking the tree again; a folder
        // watched already keeps its number.
        if (lostRecords && !rootGone && folders_->root >= 0) WatchFolder(folders_->rootPath, Place::Root);
        if (rootGone) {
            DropWatches();  // the caller watches the root anew
            return ChangeWait::RootGone;
        }
        if (changed) return ChangeWait::Changed;
        if (timeoutMs >= 0 && MillisecondsLeft(deadline) == 0) return ChangeWait::Timeout;
    }
}

}  // namespace quillet::platform
