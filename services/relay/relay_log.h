#pragma once
// The relay's log: one line per event on standard error, whole lines even from many threads.

#include "platform/mutex.h"

#include <cstdio>
#include <string>

namespace quillet::relay {

class RelayLog {
public:
    enum class Output { Quiet, Stderr };
    explicit RelayLog(Output output) : enabled_(output == Output::Stderr) {}
    void Write(const std::string& line) {
        if (!enabled_) return;
        platform::MutexLock lock(mutex_);
        std::fprintf(stderr, "QuilletRelay: %s\n", line.c_str());
    }

private:
    const bool enabled_;
    platform::Mutex mutex_;  // keeps lines whole
};

}  // namespace quillet::relay
