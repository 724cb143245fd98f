#pragma once
// PollBackOff: the waits between the polls of a state that usually changes soon (the server's
// rescan, its storing of an upload). The first wait is short and each next one doubles up to a
// limit, so a quick answer is seen within a few ms and a slow one costs no more polls than a
// flat period of the limit would.

#include <algorithm>

namespace quillet::protocol {

class PollBackOff {
public:
    // firstMs below 1 counts as 1; a limit below the first wait caps it.
    PollBackOff(int firstMs, int limitMs) : limit_(std::max(limitMs, 1)), next_(std::min(std::max(firstMs, 1), limit_)) {}

    // The wait before the next poll.
    [[nodiscard]] int Next() {
        const int now = next_;
        next_ = next_ > limit_ / 2 ? limit_ : next_ * 2;
        return now;
    }

private:
    int limit_;
    int next_;
};

}  // namespace quillet::protocol
