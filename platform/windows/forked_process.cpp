#include "platform/forked_process.h"

#include <windows.h>

#include <psapi.h>

namespace quillet::platform {
namespace {

double Seconds(const FILETIME& t) {
    return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

}  // namespace

ProcessUsage OwnUsage() {
    ProcessUsage usage;
    FILETIME created, exited, kernel, user;
    if (::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        usage.userSeconds = Seconds(user);
        usage.systemSeconds = Seconds(kernel);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &memory, sizeof memory)) {
        usage.residentBytes = static_cast<std::int64_t>(memory.WorkingSetSize);
        usage.peakResidentBytes = static_cast<std::int64_t>(memory.PeakWorkingSetSize);
    }
    return usage;
}

// Windows cannot copy a running process: the benchmarks that fork run on Linux only. Fork fails,
// so a caller never takes the function as run.
ForkedProcess::~ForkedProcess() = default;

bool ForkedProcess::Fork(const std::function<int()>&) { return false; }

std::optional<ProcessUsage> ForkedProcess::Usage() const { return std::nullopt; }

void ForkedProcess::ResetPeak() {}

void ForkedProcess::Terminate() {}

std::optional<int> ForkedProcess::Wait(ProcessUsage*) { return std::nullopt; }

}  // namespace quillet::platform
