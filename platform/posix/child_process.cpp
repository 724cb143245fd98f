#include "platform/child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillet::platform {

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The inherited environment without the names that extra sets, then extra.
std::vector<char*> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string name = NameOf(*e);
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || NameOf(x) == name;
        if (!replaced) env.push_back(*e);
    }
    for (const std::string& x : extra) env.push_back(const_cast<char*>(x.c_str()));
    env.push_back(nullptr);
    return env;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments,
                                                  const std::string& outputPath,
                                                  const std::vector<std::string>& environment) {
    if (arguments.empty()) return nullptr;
    for (const std::string& x : environment)
        if (x.find('=') == std::string::npos || x.front() == '=') return nullptr;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env = ChildEnvironment(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child starts with no signal blocked, whatever this process blocks for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return nullptr;
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid));
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        ::kill(pid_, SIGKILL);
        (void)Wait(10000);
    }
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status_) {
        int raw = 0;
        const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
            break;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

bool ChildProcess::Running() { return !Wait(0).has_value(); }

bool ChildProcess::Send(ChildSignal signal) {
    if (status_) return false;
    int number = SIGKILL;
    switch (signal) {
        case ChildSignal::Interrupt: number = SIGINT; break;
        case ChildSignal::Terminate: number = SIGTERM; break;
        case ChildSignal::User1: number = SIGUSR1; break;
        case ChildSignal::Hangup: number = SIGHUP; break;
        case ChildSignal::Kill: number = SIGKILL; break;
    }
    return ::kill(pid_, number) == 0;
}

}  // namespace quillet::platform
