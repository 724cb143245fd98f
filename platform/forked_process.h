#pragma once
// A forked copy of this process that runs one function, with its CPU time and memory readable
// while it runs: for benchmarks that keep a server's costs apart from its clients'.

#include <cstdint>
#include <functional>
#include <optional>

namespace quillet::platform {

struct ProcessUsage {
    double userSeconds = 0, systemSeconds = 0;
    std::int64_t residentBytes = 0;      // now
    std::int64_t peakResidentBytes = 0;  // the most so far
    [[nodiscard]] double CpuSeconds() const { return userSeconds + systemSeconds; }
};

// The calling process's own usage (its children not counted).
[[nodiscard]] ProcessUsage OwnUsage();

class ForkedProcess {
public:
    ForkedProcess() = default;
    ~ForkedProcess();  // terminates the child and waits for it
    ForkedProcess(const ForkedProcess&) = delete;
    ForkedProcess& operator=(const ForkedProcess&) = delete;

    // Forks; the child runs body and ends with its result, without running this process's exit
    // handlers. Only the calling thread exists in the child, so fork before starting threads.
    [[nodiscard]] bool Fork(const std::function<int()>& body);
    // The child's usage while it runs (clock-tick resolution); nullopt once it has ended.
    [[nodiscard]] std::optional<ProcessUsage> Usage() const;
    // Forgets the peak memory so far, so that the next Usage tells the peak from now on.
    void ResetPeak();
    [[nodiscard]] int Pid() const { return pid_; }
    // Asks the child to end (SIGTERM).
    void Terminate();
    // Waits for the child; its exit status (-1 when killed by a signal), and its final CPU time and
    // peak memory in usage when given.
    std::optional<int> Wait(ProcessUsage* usage = nullptr);

private:
    int pid_ = -1;
};

}  // namespace quillet::platform
