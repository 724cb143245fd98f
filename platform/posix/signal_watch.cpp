#include "platform/signal_watch.h"

#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quillet::platform {
namespace {

sigset_t WatchedSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

}  // namespace

std::unique_ptr<SignalWatch> SignalWatch::Create() {
    const sigset_t set = WatchedSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return nullptr;
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return nullptr;
    return std::unique_ptr<SignalWatch>(new SignalWatch(fd));
}

SignalWatch::~SignalWatch() { ::close(descriptor_); }

ProcessSignal SignalWatch::Wait(int timeoutMs) {
    pollfd p{descriptor_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return ProcessSignal::None;
    signalfd_siginfo info{};
    if (::read(descriptor_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return ProcessSignal::None;
    if (info.ssi_signo == SIGUSR1) return ProcessSignal::SyncNow;
    if (info.ssi_signo == SIGINT || info.ssi_signo == SIGTERM) return ProcessSignal::Terminate;
    return ProcessSignal::None;
}

}  // namespace quillet::platform
