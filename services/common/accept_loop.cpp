#include "services/common/accept_loop.h"

namespace quillet::service {
namespace {

// How soon a stop is noticed while no connection comes.
constexpr int kAcceptPollMs = 200;

}  // namespace

void AcceptUntilStopped(platform::TcpListener& listener, const std::atomic<bool>& stopping,
                        platform::WorkerThreads& workers, const std::function<void(platform::TcpSocket)>& take,
                        const std::function<void()>& eachTurn) {
    while (!stopping) {
        auto socket = listener.Accept(kAcceptPollMs);
        workers.Reap();
        if (eachTurn) eachTurn();
        if (socket) take(std::move(*socket));
    }
}

}  // namespace quillet::service
