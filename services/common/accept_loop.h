#pragma once
// The accept loop of the services that serve each connection on a thread of their own
// (QuilletServer, QuilletRelay).

#include "platform/socket.h"
#include "platform/worker_threads.h"

#include <atomic>
#include <functional>

namespace quillet::service {

// Accepts connections on listener until stopping is set, at most one poll period after it was.
// Workers that have finished are joined between connections, and eachTurn (when given) runs
// after every poll, connection or not; each accepted socket goes to take, on the calling thread.
void AcceptUntilStopped(platform::TcpListener& listener, const std::atomic<bool>& stopping,
                        platform::WorkerThreads& workers, const std::function<void(platform::TcpSocket)>& take,
                        const std::function<void()>& eachTurn = {});

}  // namespace quillet::service
