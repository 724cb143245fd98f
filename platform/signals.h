#pragma once
// Waiting for the operating system's request to end the process (SIGINT, SIGTERM) or, for a
// service that can, to read its configuration again (SIGHUP). On Windows: the console's control
// events and the named events Local\QuilletStop.PID and Local\QuilletReload.PID.

namespace quillet::platform {

// Blocks the termination signals in the calling thread and in every thread started after it, so
// that WaitForTermination alone receives them. Call before starting threads.
void BlockTerminationSignals();
// Returns once a termination signal has arrived.
void WaitForTermination();
// true when a termination signal has arrived since BlockTerminationSignals (it is taken): for a
// long task that looks between its steps whether to stop. Never waits.
[[nodiscard]] bool TakePendingTermination();

enum class ServiceSignal { Terminate, Reload };

// As BlockTerminationSignals, and SIGHUP too; use WaitForServiceSignal then.
void BlockServiceSignals();
// Returns the next termination signal or SIGHUP.
[[nodiscard]] ServiceSignal WaitForServiceSignal();

}  // namespace quillet::platform
