#pragma once
// A program started by this one and waited for: started with an argument vector (never a shell),
// its standard output and error written into one file. The destructor kills and reaps a child
// that is still running, so none is left behind.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::platform {

enum class ChildSignal { Interrupt, Terminate, User1, Hangup, Kill };

class ChildProcess {
public:
    // Starts arguments[0] (a path) with the arguments; output goes to outputPath (created or
    // truncated). The child inherits this process's environment, with each "NAME=VALUE" of
    // environment added or put in place of the inherited one. nullptr when it could not be started.
    [[nodiscard]] static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments,
                                                             const std::string& outputPath,
                                                             const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the child has ended within timeoutMs (128 + the signal number when a
    // signal ended it); nullopt while it still runs.
    [[nodiscard]] std::optional<int> Wait(int timeoutMs);
    // Windows: Kill ends the child; the others set its named request event (a child that listens
    // for none is ended by a stop, as by the default action of SIGTERM).
    bool Send(ChildSignal signal);
    [[nodiscard]] bool Running();

private:
    explicit ChildProcess(std::intptr_t pid) : pid_(pid) {}
    std::intptr_t pid_;  // the process id, or its HANDLE on Windows
    std::optional<int> status_;
};

}  // namespace quillet::platform
