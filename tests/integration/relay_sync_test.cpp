// Headless clients with ActivateRelayService syncing through QuilletRelay and QuilletWeb, every
// part its own program.

#include "services/storage/admin_commands.h"
#include "services/storage/server_config.h"
#include "shared/identifier_case.h"
#include "tests/integration/relay_process_fixture.h"

#include <cctype>
#include <optional>
#include <sstream>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;
constexpr std::int64_t kT2 = 1700003600;

using integration::test::RandomText;

class RelaySyncTest : public RelayProcessFixture {};

// The README's set-up: `QuilletServer init`, RelayAddress and RelayPort added to its file, the
// identifier copied by hand into the web service's relay table and the client's configuration,
// here in lower case as a person may type it.
class InitRelayTest : public RelaySyncTest {
protected:
    // Runs init once; StartServer writes the result back with the ports the services took and the
    // relay settings added.
    storage::ServerConfig ServerSettings() override {
        if (!initConfig) initConfig = RunInit();
        storage::ServerConfig c = *initConfig;
        c.port = port;
        c.relayAddress = "127.0.0.1";
        c.relayPort = relayPort;
        c.relayConnections = 2;
        return c;
    }
    storage::ServerConfig RunInit() {
        std::istringstream typed(std::string(kGlobalKey) + "\n" + a.password + "\nremote-password\n");
        const std::string data = work / "server";
        fs::create_directories(data);
        const storage::AdminResult init = storage::RunAdminCommand(
            {"init", "--data", data, "--project", kProject, "--user", a.user, "--listen", "127.0.0.1", "--port",
             "50000"},
            typed, site);
        EXPECT_EQ(init.exitCode, 0) << init.message;
        const storage::ConfigLoad loaded = storage::LoadServerConfig(data + "/QuilletServer.xml", site);
        EXPECT_TRUE(loaded.config) << loaded.error;
        return loaded.config.value_or(storage::ServerConfig{});
    }
    std::optional<storage::ServerConfig> initConfig;
};

TEST_F(InitRelayTest, AServerSetUpWithInitIsReachedThroughTheRelayByAnIdentifierInEitherCase) {
    const std::string written = ServerSettings().machineIdentifier;
    EXPECT_EQ(written, UpperIdentifier(written)) << "init writes identifiers in upper case";
    std::string typed = written;
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    webIdentifier = typed;
    // The web service names the relay's port, so the relay starts first.
    ASSERT_NO_FATAL_FAILURE(WriteSite());
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_NO_FATAL_FAILURE(StartWeb());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_TRUE(WaitForOutput(relay, work / relayOutput, " registered")) << Output(relayOutput) << Output("server.out");
    UseRelay(typed);
    Put(a.root, "note.txt", "through the relay", kT1);
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/note.txt"), "through the relay");
    EXPECT_EQ(Count(quillet::test::TempFolder::Read(work / relayOutput), "no server for identifier"), 0u)
        << Output(relayOutput);
}

TEST_F(RelaySyncTest, SmallAndParallelFilesTravelBothWaysThroughTheRelay) {
    ASSERT_NO_FATAL_FAILURE(StartAll());
    UseRelay();
    Put(a.root, "note.txt", "through the relay", kT1);
    Put(a.root, "Docs/big.bin", RandomText(200000, 1), kT1);  // a parallel transfer on a slot connection
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ExpectSameTrees(ReadTree(a.root));

    Put(b.root, "Docs/big.bin", RandomText(150000, 2), kT2);
    Put(b.root, "reply.txt", "and back", kT2);
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ExpectSameTrees(ReadTree(b.root));
    EXPECT_EQ(ReadTree(a.root).size(), 3u);
    EXPECT_NE(quillet::test::TempFolder::Read(work / relayOutput).find("relaying to the server of"), std::string::npos);
}

TEST_F(RelaySyncTest, ServerClassOneSendsEveryLargeFileThroughTheWebExchange) {
    serverClass = 1;
    ASSERT_NO_FATAL_FAILURE(StartAll());
    UseRelay();
    Put(a.root, "Media/up.bin", RandomText(300000, 3), kT1);
    Put(a.root, "small.txt", "inline", kT1);
    const RunResult upload = RunOnce(a);
    ASSERT_EQ(upload.exitCode, 0) << upload.output;
    EXPECT_NE(upload.output.find("file transmitted"), std::string::npos) << upload.output;
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ExpectSameTrees(ReadTree(a.root));

    Put(b.root, "Media/up.bin", RandomText(250000, 4), kT2);
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ExpectSameTrees(ReadTree(b.root));
    // Every package was fetched and removed again.
    EXPECT_TRUE(fs::is_empty(work / "web/exchange"));
}

TEST_F(RelaySyncTest, TheRelayReachesAServerOfItsStaticTable) {
    registerAtRelay = false;
    ASSERT_NO_FATAL_FAILURE(StartAll(/*staticServer=*/true));
    UseRelay();
    Put(a.root, "static.txt", "no registration", kT1);
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ExpectSameTrees(ReadTree(a.root));
}

TEST_F(RelaySyncTest, TheServerRegistersAgainAfterTheRelayRestarts) {
    ASSERT_NO_FATAL_FAILURE(StartAll());
    UseRelay();
    Put(a.root, "before.txt", "first relay", kT1);
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));

    Stop(relay);
    ASSERT_NO_FATAL_FAILURE(StartRelay());
    ASSERT_TRUE(WaitForRegistration()) << Output(relayOutput) << Output("server.out");
    Put(a.root, "after.txt", "second relay", kT2);
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ExpectSameTrees(ReadTree(a.root));
    EXPECT_EQ(ReadTree(b.root).size(), 2u);
}

// The relay closes an introduction it cannot pair; the client then asks for a fresh session
// socket (42772) and introduces itself once more on it before it gives up.
TEST_F(RelaySyncTest, ARefusedIntroductionIsRepeatedOnAReplacedSocket) {
    ASSERT_NO_FATAL_FAILURE(StartAll());
    UseRelay(kUnknownIdentifier);
    Put(a.root, "never.txt", "stays here", kT1);
    const RunResult r = RunOnce(a);
    EXPECT_NE(r.exitCode, 0) << r.output;
    const std::size_t givenUp = Count(r.output, "Unable to send machine identifier to relay service");
    ASSERT_GE(givenUp, 1u) << r.output;
    const std::string relayLog = quillet::test::TempFolder::Read(work / relayOutput);
    EXPECT_EQ(Count(relayLog, "no server for identifier " + kUnknownIdentifier), 2 * givenUp) << relayLog;
    EXPECT_TRUE(ReadTree(ServerRoot()).empty());
}

TEST_F(RelaySyncTest, AServerAddressUnderTheVendorDomainIsLookedUpAtTheWebService) {
    registerAtRelay = false;
    ASSERT_NO_FATAL_FAILURE(StartAll());
    serverAddress = "home.quillet.example";  // QuilletWeb answers 127.0.0.1
    Put(a.root, "looked-up.txt", "direct", kT1);
    ASSERT_NO_FATAL_FAILURE(SyncOk(a));
    ASSERT_NO_FATAL_FAILURE(SyncOk(b));
    ExpectSameTrees(ReadTree(a.root));
}

}  // namespace
}  // namespace quillet::integration
