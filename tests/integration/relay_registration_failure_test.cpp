// A storage server that cannot register with its relay says why in its log, instead of only
// that it cannot: the relay refuses it, or nothing listens there.

#include "services/relay/relay_log.h"
#include "services/relay/relay_server.h"
#include "tests/storage/server_fixture.h"

namespace quillet::integration {
namespace {

namespace fs = std::filesystem;

class RelayRegistrationFailureTest : public storage::test::ServerFixture {
protected:
    std::string ServerLogText() const {
        std::string text;
        for (const auto& e : fs::directory_iterator(data / "logs")) text += ReadFile(e.path().string());
        return text;
    }
    bool WaitForLogLine(const std::string& line) {
        for (int i = 0; i < 500; ++i)
            if (storage::test::PollAfterPause([&] { return ServerLogText().find(line) != std::string::npos; }))
                return true;
        return false;
    }
    relay::RelayLog relayLog{relay::RelayLog::Output::Quiet};
    quillet::test::TempFolder relayState;
};

TEST_F(RelayRegistrationFailureTest, TheServerLogNamesWhyItIsNotRegistered) {
    // A relay whose pins cannot be written refuses every new server.
    relay::RelayConfig rc;
    rc.port = 0;
    rc.pinsFile = relayState / "not-made/QuilletRelay.pins";
    relay::RelayServer refusing(rc, site, relayLog);
    std::string error;
    ASSERT_TRUE(refusing.Start(error)) << error;
    // A port where nothing listens: taken, then given back.
    std::uint16_t closedPort = 0;
    {
        platform::TcpListener probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
        closedPort = probe.Port();
    }
    const struct {
        const char* what;
        std::uint16_t port;
        const char* cause;
    } cases[] = {
        {"refused by the relay", refusing.Port(), "the relay closed the registration: it refuses this server"},
        {"nothing listens", closedPort, "cannot connect: Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storage::ServerConfig sc = BaseConfig();
        sc.relayAddress = "127.0.0.1";
        sc.relayPort = c.port;
        sc.relayConnections = 1;
        StartServer(sc);
        const std::string where = "cannot register with the relay at 127.0.0.1:" + std::to_string(c.port) + ": ";
        EXPECT_TRUE(WaitForLogLine(where + c.cause)) << ServerLogText();
        StopServer();
    }
}

}  // namespace
}  // namespace quillet::integration
