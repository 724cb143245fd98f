#include "platform/change_watch.h"

#include "platform/file_system.h"
#include "platform/windows/win_text.h"

#include <chrono>

namespace quillet::platform {
namespace {

// Names, sizes, write times and attributes: what the scan compares.
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                  FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;
// One read's records; the system's limit for a watch over the network is 64 KiB.
constexpr std::size_t kReadBytes = 64 * 1024;

using SteadyClock = std::chrono::steady_clock;

DWORD MillisecondsLeft(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

HANDLE Native(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace


// One watch covers the whole tree (ReadDirectoryChangesW with subtree). Its records name paths
// relative to the root and do not tell a folder from a file once it is gone, so the folders
// known to be in the tree are kept here.
class ChangeWatch::Folders {
public:
    std::set<std::string> known;  // native paths of the root's folders, the root included
    std::string rootPath;
    HANDLE root = INVALID_HANDLE_VALUE;
    OVERLAPPED pending{};  // its hEvent is the watch_ event
    bool reading = false;
};

// The system gathers changes for a handle only while a read is under way on it: one is always
// pending, from WatchTree on, so that nothing between two waits is lost.
bool ChangeWatch::StartRead() {
    Folders& f = *folders_;
    f.pending = OVERLAPPED{};
    f.pending.hEvent = Native(watch_);
    ::ResetEvent(Native(watch_));
    f.reading = ::ReadDirectoryChangesW(f.root, buffer_.data(), static_cast<DWORD>(buffer_.size()), TRUE,
                                        kWatchedChanges, nullptr, &f.pending, nullptr) != 0;
    return f.reading;
}

std::unique_ptr<ChangeWatch> ChangeWatch::Create(std::function<bool(std::string_view)> passOver) {
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready == nullptr) return nullptr;
    HANDLE wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake == nullptr) {
        ::CloseHandle(ready);
        return nullptr;
    }
    return std::unique_ptr<ChangeWatch>(new ChangeWatch(reinterpret_cast<std::intptr_t>(ready),
                                                        reinterpret_cast<std::intptr_t>(wake), std::move(passOver)));
}

ChangeWatch::ChangeWatch(std::intptr_t watchDescriptor, std::intptr_t wakeDescriptor,
                         std::function<bool(std::string_view)> passOver)
    : watch_(watchDescriptor), wake_(wakeDescriptor), passOver_(std::move(passOver)),
      folders_(std::make_unique<Folders>()), buffer_(kReadBytes) {}

ChangeWatch::~ChangeWatch() {
    DropWatches();
    ::CloseHandle(Native(watch_));
    ::CloseHandle(Native(wake_));
}

void ChangeWatch::WatchFolder(const std::string& path, Place place) {
    // Nothing to register per folder: the tree's watch sees it. A folder found after the watch
    // began may hold files that no record told of.
    folders_->known.insert(path);
    if (place == Place::Below) seen_.folders.insert(path);
    const auto entries = ListFolderEntries(path);
    if (!entries) return;
    for (const FolderEntry& entry : *entries)
        if (entry.kind == EntryKind::Folder) WatchFolder(path + kPathSeparator + entry.name, Place::Below);
}

void ChangeWatch::DropWatches() {
    Folders& f = *folders_;
    if (f.reading) {
        // The system writes into buffer_ until the read is cancelled and has completed.
        ::CancelIoEx(f.root, &f.pending);
        DWORD ignored = 0;
        (void)::GetOverlappedResult(f.root, &f.pending, &ignored, TRUE);
        f.reading = false;
    }
    windows::CloseIfValid(f.root);
    f.root = INVALID_HANDLE_VALUE;
    f.known.clear();
    f.rootPath.clear();
}

ChangeSet ChangeWatch::TakeChanges() {
    ChangeSet taken = std::move(seen_);
    seen_ = ChangeSet{};
    return taken;
}

bool ChangeWatch::WatchTree(const std::string& root) {
    DropWatches();
    Folders& f = *folders_;
    f.root = ::CreateFileW(windows::WidePath(root).c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (f.root == INVALID_HANDLE_VALUE) return false;
    f.rootPath = root;
    if (!StartRead()) {
        DropWatches();
        return false;
    }
    WatchFolder(root, Place::Root);
    seen_ = ChangeSet{};
    return true;
}

void ChangeWatch::Interrupt() { ::SetEvent(Native(wake_)); }

ChangeWait ChangeWatch::Wait(int timeoutMs) {
    Folders& f = *folders_;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (f.root == INVALID_HANDLE_VALUE) return ChangeWait::RootGone;
        if (!f.reading && !StartRead()) {
            DropWatches();
            return ChangeWait::RootGone;
        }
        const HANDLE events[2] = {Native(wake_), Native(watch_)};
        const DWORD r = ::WaitForMultipleObjects(2, events, FALSE, timeoutMs < 0 ? INFINITE : MillisecondsLeft(deadline));
        if (r == WAIT_OBJECT_0) return ChangeWait::Interrupted;
        if (r != WAIT_OBJECT_0 + 1) return ChangeWait::Timeout;
        DWORD got = 0;
        const bool ok = ::GetOverlappedResult(f.root, &f.pending, &got, FALSE);
        f.reading = false;
        // The records are read from a copy while the next read gathers what follows.
        records_.assign(buffer_.begin(), buffer_.begin() + (ok ? got : 0));
        if (ok && !StartRead()) {
            DropWatches();
            return ChangeWait::RootGone;
        }
        const std::string rootPath = f.rootPath;
        if (!ok && ::GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
            DropWatches();
            return ChangeWait::RootGone;
        }
        if (!IsFolder(rootPath)) {
            DropWatches();
            seen_.beyondFiles = true;
            return ChangeWait::RootGone;
        }
        bool changed = false;
        if (!ok || got == 0) {
            // Records were lost: only a walk of the tree tells what is there now.
            changed = true;
            seen_.beyondFiles = true;
            WatchFolder(rootPath, Place::Root);
        }
        for (std::size_t offset = 0; ok && got > 0;) {
            const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(records_.data() + offset);
            const std::string relative = windows::PortablePath(
                std::wstring_view(record->FileName, record->FileNameLength / sizeof(wchar_t)));
            const std::string path = rootPath + kPathSeparator + relative;
            const std::size_t slash = relative.rfind(kPathSeparator);
            const std::string folder = slash == std::string::npos ? rootPath : rootPath + kPathSeparator + relative.substr(0, slash);
            const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
            const DWORD action = record->Action;
            if (relative.empty()) {  // the root's own attributes
                if (record->NextEntryOffset == 0) break;
                offset += record->NextEntryOffset;
                continue;
            }
            const bool wasFolder = f.known.count(path) != 0;
            const bool isFolder = (action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME ||
                                   action == FILE_ACTION_MODIFIED) &&
                                  IsFolder(path);
            if (wasFolder || isFolder) {
                // A folder's own times change with what it holds: only its coming and going count.
                if (action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME) WatchFolder(path, Place::Below);
                if (action == FILE_ACTION_REMOVED) seen_.folders.insert(path);
                if (action == FILE_ACTION_RENAMED_OLD_NAME || action == FILE_ACTION_RENAMED_NEW_NAME)
                    seen_.beyondFiles = true;
                if (action == FILE_ACTION_REMOVED || action == FILE_ACTION_RENAMED_OLD_NAME) {
                    // The folder and everything below it are gone from where they were.
                    for (auto it = f.known.lower_bound(path); it != f.known.end() && it->rfind(path, 0) == 0;)
                        it = (it->size() == path.size() || (*it)[path.size()] == kPathSeparator) ? f.known.erase(it)
                                                                                               : std::next(it);
                }
                if (action != FILE_ACTION_MODIFIED) changed = true;
            } else if (!passOver_ || !passOver_(name)) {
                changed = true;
                seen_.folders.insert(folder);
            }
            if (record->NextEntryOffset == 0) break;
            offset += record->NextEntryOffset;
        }
        if (changed) return ChangeWait::Changed;
        if (timeoutMs >= 0 && MillisecondsLeft(deadline) == 0) return ChangeWait::Timeout;
    }
}

}  // namespace quillet::platform
