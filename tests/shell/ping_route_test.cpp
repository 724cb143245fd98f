// "Ping Server" of the tray menu takes the way of the sync sessions: through an in-process
// QuilletRelay when ActivateRelayService is on, and a refreshed server address before its second
// try.

#include "tests/integration/relay_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "protocol/shared_values.h"

#include <chrono>
#include <thread>

namespace quillet::shell::test {
namespace {

using integration::test::kIdentifier;
using integration::test::TestCertificates;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PingRouteTest : public ShellFixture {
protected:
    ~PingRouteTest() override {
        dialog.reset();
        StopServer();
        relay.reset();
        web.reset();
    }

    // QuilletRelay, QuilletWeb as its directory, and a storage server that registers at the relay.
    void StartBehindRelay() {
        const TestCertificates& certs = TestCertificates::Get();
        ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
        std::string error;
        relay::RelayConfig rc;
        rc.port = 0;
        relay = std::make_unique<relay::RelayServer>(rc, site, relayLog);
        ASSERT_TRUE(relay->Start(error)) << error;

        web::WebConfig wc;
        wc.port = 0;
        wc.certificate = certs.certFile;
        wc.privateKey = certs.keyFile;
        wc.dataFolder = webData.Path();
        wc.relays = {{kIdentifier, "127.0.0.1", std::to_string(relay->Port())}};
        web = std::make_unique<web::WebService>(wc, site.discoveryMask);
        ASSERT_TRUE(web->Start(error)) << error;
        site.relayDirectoryUrl = "https://127.0.0.1:" + std::to_string(web->Port());
        site.webServiceUrl = site.relayDirectoryUrl;
        site.caBundle = certs.caFile;

        storage::ServerConfig sc = BaseConfig();
        sc.machineIdentifier = kIdentifier;
        sc.relayAddress = "127.0.0.1";
        sc.relayPort = relay->Port();
        StartServer(sc);
        for (int i = 0; i < 500 && relay->WaitingServers(kIdentifier) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(relay->WaitingServers(kIdentifier), 0u);
    }

    quillet::test::TempFolder webData;
    relay::RelayLog relayLog{relay::RelayLog::Output::Quiet};
    std::unique_ptr<relay::RelayServer> relay;
    std::unique_ptr<web::WebService> web;
};

TEST_F(PingRouteTest, PingWithTheRelayServiceOnReachesTheServerThroughTheRelay) {
    ASSERT_NO_FATAL_FAILURE(StartBehindRelay());
    // The configured port leads nowhere: only the relay reaches the server.
    CMainDialog& d = StartClient({.withProject = false, .port = 1, .relayIdentifier = kIdentifier});
    ASSERT_TRUE(d.Core().State().shared.relayActive.load());
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    d.SendCommand(kCmdPingServer);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Ping Server success"}));
    EXPECT_TRUE(prompter.AllAsScripted());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Contains(Logbook(), "Ping")) << Logbook();
}

TEST_F(PingRouteTest, FailedFirstPingRefreshesTheServerAddressAndTheSecondSucceeds) {
    StartServer();
    CMainDialog& d = StartClient({.withProject = false});
    // A stale resolved address: nothing listens there, the configured address is the server's.
    protocol::SharedValues& values = d.Core().State().shared;
    values.SetServerAddress("127.0.0.2");
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    d.SendCommand(kCmdPingServer);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Ping Server success"}));
    EXPECT_EQ(values.ServerAddress(), "127.0.0.1");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Contains(Logbook(), "Warning: unable to connect to server Ping (127.0.0.2 port ")) << Logbook();
    EXPECT_TRUE(Contains(Logbook(), ": connection refused)\r\n")) << Logbook();
}

}  // namespace
}  // namespace quillet::shell::test
