#include "platform/signal_watch.h"

#include <csignal>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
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
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

struct SignalWatch::Handles {
    int descriptor;  // the signalfd
    int wake;        // readable once Interrupt was called
    ~Handles() {
        ::close(descriptor);
        ::close(wake);
    }
};

SignalWatch::SignalWatch(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

int SignalWatch::Descriptor() const { return handles_->descriptor; }

std::unique_ptr<SignalWatch> SignalWatch::Create() {
    const sigset_t set = WatchedSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return nullptr;
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return nullptr;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SignalWatch>(new SignalWatch(std::unique_ptr<Handles>(new Handles{fd, wake})));
}

SignalWatch::~SignalWatch() = default;

void SignalWatch::Interrupt() {
    const std::uint64_t one = 1;
    // The counter only grows; a full one (never reached) would still be readable.
    (void)!::write(handles_->wake, &one, sizeof one);
}

ProcessSignal SignalWatch::Wait(int timeoutMs) {
    pollfd p[2] = {{handles_->descriptor, POLLIN, 0}, {handles_->wake, POLLIN, 0}};
    if (::poll(p, 2, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return ProcessSignal::None;
    // The wake descriptor is never read: an interrupted watch stays interrupted.
    if ((p[1].revents & POLLIN) != 0 || (p[0].revents & POLLIN) == 0) return ProcessSignal::None;
    signalfd_siginfo info{};
    if (::read(handles_->descriptor, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return ProcessSignal::None;
    if (info.ssi_signo == SIGUSR1) return ProcessSignal::SyncNow;
    if (info.ssi_signo == SIGHUP) return ProcessSignal::Reload;
    if (info.ssi_signo == SIGINT || info.ssi_signo == SIGTERM) return ProcessSignal::Terminate;
    return ProcessSignal::None;
}

}  // namespace quillet::platform
