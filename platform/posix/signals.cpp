#include "platform/signals.h"

#include <csignal>
#include <pthread.h>

namespace quillet::platform {
namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BlockTerminationSignals() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A client that vanishes must fail a send, not end the server.
    std::signal(SIGPIPE, SIG_IGN);
}

void WaitForTermination() {
    const sigset_t set = TerminationSet();
    int received = 0;
    while (sigwait(&set, &received) != 0) {
    }
}

}  // namespace quillet::platform
