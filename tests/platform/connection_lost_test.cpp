#include "platform/socket.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quillet::platform {
namespace {

TEST(ConnectionLostTest, OnlyTheErrorsOfAGoneConnectionCount) {
    struct Case {
        int error;
        bool lost;
    } cases[] = {
        {EPIPE, true},    {ECONNRESET, true}, {ECONNABORTED, true}, {ENOTCONN, true},
        {EAGAIN, false},  {EINTR, false},     {ETIMEDOUT, false},   {0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectionLost(c.error), c.lost) << "errno " << c.error;
}

}  // namespace
}  // namespace quillet::platform
