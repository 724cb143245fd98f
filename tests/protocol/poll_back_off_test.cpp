#include "protocol/poll_back_off.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::protocol {
namespace {

TEST(PollBackOffTest, WaitsDoubleFromTheFirstUpToTheLimit) {
    struct Case {
        int first, limit;
        std::vector<int> waits;
    };
    const Case cases[] = {
        {2, 100, {2, 4, 8, 16, 32, 64, 100, 100}},
        {5, 5, {5, 5, 5}},
        {0, 10, {1, 2, 4, 8, 10}},
        {300, 100, {100, 100}},
        {3, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        PollBackOff backOff(c.first, c.limit);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.waits.size(); ++i) got.push_back(backOff.Next());
        EXPECT_EQ(got, c.waits) << "first " << c.first << ", limit " << c.limit;
    }
}

}  // namespace
}  // namespace quillet::protocol
