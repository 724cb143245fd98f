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
#ifdef _WIN32
        // Winsock's numbers: WSAECONNRESET, WSAECONNABORTED, WSAENOTCONN, WSAESHUTDOWN, then
        // WSAEWOULDBLOCK, WSAEINTR, WSAETIMEDOUT.
        {10054, true}, {10053, true}, {10057, true}, {10058, true},
        {10035, false}, {10004, false}, {10060, false}, {0, false},
#else
        {EPIPE, true},    {ECONNRESET, true}, {ECONNABORTED, true}, {ENOTCONN, true},
        {EAGAIN, false},  {EINTR, false},     {ETIMEDOUT, false},   {0, false},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectionLost(c.error), c.lost) << "error " << c.error;
}

}  // namespace
}  // namespace quillet::platform
