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

sigset_t ServiceSet() {
    sigset_t set = TerminationSet();
    sigaddset(&set, SIGHUP);
    return set;
}

void Block(const sigset_t& set) {
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A client that vanishes must fail a send, not end the server.
    std::signal(SIGPIPE, SIG_IGN);
}

int Wait(const sigset_t& set) {
    int received = 0;
    while (sigwait(&set, &received) != 0) {
    }
    return received;
}

}  // namespace

void BlockTerminationSignals() { Block(TerminationSet()); }

void WaitForTermination() { (void)Wait(TerminationSet()); }

bool TakePendingTermination() {
    const sigset_t set = TerminationSet();
    const timespec now{0, 0};
    return sigtimedwait(&set, nullptr, &now) > 0;
}

void BlockServiceSignals() { Block(ServiceSet()); }

ServiceSignal WaitForServiceSignal() {
    return Wait(ServiceSet()) == SIGHUP ? ServiceSignal::Reload : ServiceSignal::Terminate;
}

}  // namespace quillet::platform
