#pragma once
// What the server remembers about the addresses its connections come from: how many connections
// of each have not logged in yet (so that one address cannot take every place), and how many
// logins from each failed lately (so that guessing passwords gets slower and slower).
// Thread-safe; tickets must not outlive the object.

#include "platform/mutex.h"
#include "services/common/address_count.h"
#include "services/storage/server_timing.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace quillet::storage {

class ConnectionSources {
public:
    using Clock = std::chrono::steady_clock;

    // One connection of an address that has not logged in; given back when released or destroyed.
    using Ticket = service::AddressCount::Ticket;

    explicit ConnectionSources(const ServerTiming& timing = {})
        : firstPause_(timing.loginFirstPauseMs),
          longestPause_(timing.loginLongestPauseMs),
          failureMemory_(timing.loginFailureMemoryMs) {}
    ConnectionSources(const ConnectionSources&) = delete;
    ConnectionSources& operator=(const ConnectionSources&) = delete;

    // A ticket when address has fewer than limit connections that have not logged in; an empty
    // one (Holds() false) otherwise.
    [[nodiscard]] Ticket Admit(const std::string& address, int limit);

    // Records a failed login from address and returns how long its answer waits: the first
    // failure waits the timing's first pause, each further one twice as long up to its longest,
    // while the failures of the address follow each other within its failure memory.
    [[nodiscard]] std::chrono::milliseconds LoginFailed(const std::string& address, Clock::time_point now = Clock::now());
    // A successful login forgets the address's failures.
    void LoginSucceeded(const std::string& address);

    // Addresses whose failures are remembered; past it the oldest are forgotten, so that a flood
    // of addresses cannot grow the table without end.
    static constexpr std::size_t kRememberedAddresses = 4096;

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };

    const std::chrono::milliseconds firstPause_;
    const std::chrono::milliseconds longestPause_;
    const std::chrono::milliseconds failureMemory_;
    service::AddressCount waiting_;  // connections not logged in, per address
    platform::Mutex mutex_;
    std::map<std::string, Failures> failures_ GUARDED_BY(mutex_);
};

}  // namespace quillet::storage
