#pragma once
// The keep-alive thread of a connection and the worker's side of its handshake. While the worker
// does long local work it sets `wanted`; the thread then sends the keep-alive frame and asks for
// the temperature every six seconds. Afterwards the worker calls EndLocalWork before it touches
// the socket again.

namespace quillet::protocol {

class ServerConnection;

// Starts the thread unless it runs already (first successful connect).
void StartKeepAlive(ServerConnection& connection);
// One pass of the thread (public for tests): does nothing unless `wanted` is set.
void KeepAlivePass(ServerConnection& connection);
void BeginLocalWork(ServerConnection& connection);
// Clears `wanted` and waits until no pass is using the socket (at most the idle wait of Timing,
// or until shutdown). true when the socket is free.
bool EndLocalWork(ServerConnection& connection);
// Stops the thread (waits for it), closes the file object and drops the session socket.
void TearDownConnection(ServerConnection& connection);

// Begin/End of local work as a scope.
class LocalWork {
public:
    explicit LocalWork(ServerConnection& connection) : connection_(connection) {
        BeginLocalWork(connection_);
    }
    ~LocalWork() { EndLocalWork(connection_); }
    LocalWork(const LocalWork&) = delete;
    LocalWork& operator=(const LocalWork&) = delete;

private:
    ServerConnection& connection_;
};

}  // namespace quillet::protocol
