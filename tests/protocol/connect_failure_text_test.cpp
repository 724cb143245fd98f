// What a failed connection attempt tells the user: the address and port tried and the reason, in
// both languages, from the system's own answer.

#include "protocol/connect_failure_text.h"
#include "platform/socket.h"
#include "shared/message_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace quillet::protocol {
namespace {

MessageTable Messages(std::uint16_t language) {
    MessageTable table;
    LoadMessageTable(table, language);
    return table;
}

#ifdef _WIN32
// Winsock's WSAECONNREFUSED, WSAEHOSTUNREACH, WSAENETUNREACH, WSAETIMEDOUT.
constexpr int kRefused = 10061, kNoRoute = 10065, kNetworkUnreachable = 10051, kTimedOut = 10060;
#else
constexpr int kRefused = ECONNREFUSED, kNoRoute = EHOSTUNREACH, kNetworkUnreachable = ENETUNREACH, kTimedOut = ETIMEDOUT;
#endif

TEST(ConnectFailureTextTest, EachSystemAnswerIsNamedWithTheAddressAndPortInBothLanguages) {
    const MessageTable english = Messages(0x0409), german = Messages(0x0407);
    const struct {
        int error;
        const char* english;
        const char* german;
    } cases[] = {
        {kRefused, "192.0.2.7 port 50000: connection refused", "192.0.2.7 Port 50000: Verbindung abgelehnt"},
        {kNoRoute, "192.0.2.7 port 50000: no route to the host", "192.0.2.7 Port 50000: keine Route zum Rechner"},
        {kNetworkUnreachable, "192.0.2.7 port 50000: network unreachable", "192.0.2.7 Port 50000: Netz nicht erreichbar"},
        {kTimedOut, "192.0.2.7 port 50000: timed out", "192.0.2.7 Port 50000: Zeitüberschreitung"},
        {platform::kHostNameNotFound, "192.0.2.7 port 50000: name not found", "192.0.2.7 Port 50000: Name nicht gefunden"},
        {EACCES, "192.0.2.7 port 50000: system error 13", "192.0.2.7 Port 50000: Systemfehler 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(ConnectFailureText(english, "192.0.2.7", 50000, c.error), c.english);
        EXPECT_EQ(ConnectFailureText(german, "192.0.2.7", 50000, c.error), c.german);
    }
}

TEST(ConnectFailureTextTest, ARealRefusalOnLoopbackIsNamedAsOne) {
    const MessageTable english = Messages(0x0409);
    std::uint16_t closed = 0;
    {
        platform::TcpListener listener;
        ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
        closed = listener.Port();
    }  // nothing listens there any more
    platform::TcpSocket refused;
    ASSERT_TRUE(refused.Create());
    EXPECT_FALSE(refused.StartConnect("127.0.0.1", closed) && refused.WaitConnected(2000));
    EXPECT_EQ(ConnectFailureText(english, "127.0.0.1", closed, refused.LastSystemError()),
              "127.0.0.1 port " + std::to_string(closed) + ": connection refused");
}

}  // namespace
}  // namespace quillet::protocol
