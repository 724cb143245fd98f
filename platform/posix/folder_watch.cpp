#include "platform/folder_watch.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace quillet::platform {
namespace {

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

struct FolderWatch::State {
    int fd = -1;
    bool reliable = true;
    std::uint64_t generation = 0;
    std::unordered_map<int, std::string> folders;  // watch descriptor -> its folder
    int rootWd = -1;

    // Watches folder and, below it, every folder that is not a symbolic link.
    void AddTree(const std::string& folder) {
        std::vector<std::string> pending{folder};
        while (!pending.empty() && reliable) {
            const std::string path = std::move(pending.back());
            pending.pop_back();
            const int wd = inotify_add_watch(fd, path.c_str(), kEvents | IN_DONT_FOLLOW);
            if (wd < 0) {
                // A folder that went meanwhile changes nothing; any other failure loses track.
                if (errno != ENOENT && errno != ENOTDIR) reliable = false;
                continue;
            }
            folders[wd] = path;
            DIR* dir = opendir(path.c_str());
            if (dir == nullptr) continue;
            while (const dirent* e = readdir(dir)) {
                if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
                // DT_UNKNOWN: inotify_add_watch with IN_ONLYDIR sorts out the files.
                pending.push_back(path + "/" + e->d_name);
            }
            closedir(dir);
        }
    }

    void Drain() {
        alignas(inotify_event) char buffer[16384];
        while (fd >= 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EINTR) reliable = false;
                if (n < 0 && errno == EINTR) continue;
                return;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                ++generation;
                if (event->mask & IN_Q_OVERFLOW) reliable = false;
                // The root itself going leaves nothing to watch.
                if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) && event->wd == rootWd)
                    reliable = false;
                if (event->mask & IN_IGNORED) folders.erase(event->wd);
                if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                    const auto it = folders.find(event->wd);
                    if (it != folders.end()) AddTree(it->second + "/" + event->name);
                }
            }
        }
    }
};

FolderWatch::FolderWatch(const std::string& root) : state_(std::make_unique<State>()) {
    state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) {
        state_->reliable = false;
        return;
    }
    state_->AddTree(root);
    if (state_->folders.empty()) state_->reliable = false;
    for (const auto& [wd, path] : state_->folders)
        if (path == root) state_->rootWd = wd;
}

FolderWatch::~FolderWatch() {
    if (state_->fd >= 0) close(state_->fd);
}

std::uint64_t FolderWatch::Generation() {
    state_->Drain();
    return state_->generation;
}

bool FolderWatch::Reliable() const { return state_->reliable; }

}  // namespace quillet::platform
