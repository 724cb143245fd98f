#pragma once
// A service program's server as the shared start-up runs it (see service_run.h).

#include <cstdint>
#include <string>

namespace quillet::service {

class RunningService {
public:
    virtual ~RunningService() = default;
    // Starts serving; false with error set when it cannot.
    [[nodiscard]] virtual bool Start(std::string& error) = 0;
    // The port taken, also when the configuration asked for port 0.
    [[nodiscard]] virtual std::uint16_t Port() const = 0;
    // Called once, after a termination signal.
    virtual void Stop() = 0;
    // A service that can read its configuration again does so on SIGHUP; for the others SIGHUP
    // keeps its default, the end of the process.
    [[nodiscard]] virtual bool CanReload() const { return false; }
    virtual void Reload() {}
    // Where a failure to start is told; standard error unless the service keeps a log of its own.
    virtual void ReportStartFailure(const std::string& program, const std::string& error);
};

}  // namespace quillet::service
