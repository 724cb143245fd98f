#pragma once
// The process's two byte budgets, upload (what its sockets send) and download (what they
// receive). Held by the process-wide shared values; 0 in both means no limit.

#include "protocol/bandwidth_limiter.h"

namespace quillet::protocol {

struct BandwidthLimits {
    explicit BandwidthLimits(platform::StopSignal& stop) : upload(stop), download(stop) {}

    BandwidthLimiter upload;
    BandwidthLimiter download;
};

}  // namespace quillet::protocol
