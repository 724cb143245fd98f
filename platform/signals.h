#pragma once
// Waiting for the operating system's request to end the process (SIGINT, SIGTERM).

namespace quillet::platform {

// Blocks the termination signals in the calling thread and in every thread started after it, so
// that WaitForTermination alone receives them. Call before starting threads.
void BlockTerminationSignals();
// Returns once a termination signal has arrived.
void WaitForTermination();

}  // namespace quillet::platform
