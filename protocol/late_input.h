#pragma once
// Throwing away input that may still be arriving after a transfer.

namespace quillet::protocol {

class ServerConnection;

// Reads and drops input until nothing more arrives. A reply can only still be on its way when a
// receive since the last drain came back short (a time-out, a broken-off reply): then every read
// waits the full lateInputDrainMs. Otherwise the server has answered each request once and in
// full, so one pass that does not wait clears what the kernel holds without the fixed pause.
void DrainLateInput(ServerConnection& c);

}  // namespace quillet::protocol
