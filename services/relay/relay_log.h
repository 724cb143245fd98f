#pragma once
// The relay's log: one line per event on standard error, whole lines even from many threads.

#include <cstdio>
#include <mutex>
#include <string>

namespace quillet::relay {

class RelayLog {
public:
    enum class Output { Quiet, Stderr };
    explicit RelayLog(Output output) : enabled_(output == Output::Stderr) {}
    void Write(const std::string& line) {
        if (!enabled_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(stderr, "QuilletRelay: %s\n", line.c_str());
    }

private:
    const bool enabled_;
    std::mutex mutex_;  // keeps lines whole
};

}  // namespace quillet::relay
