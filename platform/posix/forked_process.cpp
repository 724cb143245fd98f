#include "platform/forked_process.h"

#include "platform/file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillet::platform {
namespace {

double SecondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

std::string ReadSmallFile(const std::string& path) {
    File f;
    std::string text;
    if (!f.Open(path, FileMode::ReadShared)) return text;
    char buffer[4096];
    for (std::int64_t n; (n = f.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// A "Name:   123 kB" line of /proc/PID/status, in bytes; -1 when missing.
std::int64_t StatusKiB(const std::string& status, const char* name) {
    const std::string key = std::string("\n") + name + ":";
    const auto at = status.find(key);
    if (at == std::string::npos) return -1;
    return std::strtoll(status.c_str() + at + key.size(), nullptr, 10) * 1024;
}

void AddMemory(const std::string& procFolder, ProcessUsage& usage) {
    const std::string status = "\n" + ReadSmallFile(procFolder + "/status");
    usage.residentBytes = StatusKiB(status, "VmRSS");
    usage.peakResidentBytes = StatusKiB(status, "VmHWM");
}

}  // namespace

ProcessUsage OwnUsage() {
    ProcessUsage usage;
    rusage r{};
    if (::getrusage(RUSAGE_SELF, &r) == 0) {
        usage.userSeconds = SecondsOf(r.ru_utime);
        usage.systemSeconds = SecondsOf(r.ru_stime);
    }
    AddMemory("/proc/self", usage);
    return usage;
}

ForkedProcess::~ForkedProcess() {
    if (pid_ <= 0) return;
    Terminate();
    (void)Wait();
}

bool ForkedProcess::Fork(const std::function<int()>& body) {
    if (pid_ > 0) return false;
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    pid_ = pid;
    return true;
}

std::optional<ProcessUsage> ForkedProcess::Usage() const {
    if (pid_ <= 0) return std::nullopt;
    const std::string folder = "/proc/" + std::to_string(pid_);
    const std::string stat = ReadSmallFile(folder + "/stat");
    // The name in parentheses may hold spaces; the fields after it are fixed: utime and stime are
    // the 12th and 13th after the closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    const char* p = stat.c_str() + close + 1;
    unsigned long long ticks[2] = {0, 0};
    for (int field = 1; field <= 13 && *p != '\0'; ++field) {
        while (*p == ' ') ++p;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 10);
        if (field >= 12) ticks[field - 12] = v;
        while (*p != ' ' && *p != '\0') ++p;
    }
    const double perSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    ProcessUsage usage;
    usage.userSeconds = static_cast<double>(ticks[0]) / perSecond;
    usage.systemSeconds = static_cast<double>(ticks[1]) / perSecond;
    AddMemory(folder, usage);
    return usage;
}

void ForkedProcess::ResetPeak() {
    if (pid_ <= 0) return;
    File f;
    if (f.Open("/proc/" + std::to_string(pid_) + "/clear_refs", FileMode::Append)) (void)f.Write("5", 1);
}

void ForkedProcess::Terminate() {
    if (pid_ > 0) (void)::kill(pid_, SIGTERM);
}

std::optional<int> ForkedProcess::Wait(ProcessUsage* usage) {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    rusage r{};
    pid_t got;
    do {
        got = ::wait4(pid_, &status, 0, &r);
    } while (got < 0 && errno == EINTR);
    pid_ = -1;
    if (got < 0) return std::nullopt;
    if (usage) {
        usage->userSeconds = SecondsOf(r.ru_utime);
        usage->systemSeconds = SecondsOf(r.ru_stime);
        usage->residentBytes = 0;
        usage->peakResidentBytes = static_cast<std::int64_t>(r.ru_maxrss) * 1024;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quillet::platform
