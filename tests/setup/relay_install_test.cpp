// A Pi's whole road from the command line with every part its own program: QuilletWeb lists the
// discovery key, a fresh QuilletServer registered at QuilletRelay gets its first configuration,
// a client installed from the pre-configuration file written syncs through the relay (its
// server address leads nowhere).

#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "setup/command_line.h"
#include "setup_command.h"
#include "tests/integration/relay_process_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::setup {
namespace {

using quillet::test::TempFolder;

class PiThroughRelayTest : public integration::RelayProcessFixture {
protected:
    storage::ServerConfig ServerSettings() override { return test::Fresh(RelayProcessFixture::ServerSettings()); }
    // With the site every program of this test reads.
    int RunSetup(const std::vector<std::string>& arguments, const std::string& input, std::string& err) {
        const SiteSettingsResult loaded = LoadSiteSettingsFile(work / "QuilletSite.xml");
        EXPECT_TRUE(loaded.ok()) << loaded.error;
        const test::SetupOutcome r =
            test::RunSetupCommand(arguments, input, loaded.settings, protocol::Timing{}, protocol::VendorWebFetch(loaded.settings));
        err = r.err;
        return r.exitCode;
    }
};

TEST_F(PiThroughRelayTest, APiClientInstalledFromTheCommandLineSyncsThroughTheRelay) {
    discoveryKeyHex = SyncFixture::ServerSettings().discoveryKeyHex;
    ASSERT_NO_FATAL_FAILURE(StartAll());
    const std::string preconfig = work / "QLT_Demo_anna.xml";
    std::string err;
    ASSERT_EQ(RunSetup({"first-config", "--preconfig-out", preconfig, "--server", "127.0.0.1:" + std::to_string(port),
                        "--project", integration::kProject, "--user", "anna"},
                       "secret-a\n", err),
              0)
        << err;
    ASSERT_EQ(RunSetup({"install", "--preconfig", preconfig, "--root", a.root, "--portable", a.base, "--no-start"}, "",
                       err),
              0)
        << err;
    Put(a.root, "minutes.txt", "through the relay", 1700000000);
    const integration::RunResult run = RunOnce(a, /*keepConfig=*/true);
    ASSERT_EQ(run.exitCode, 0) << run.output << Output(relayOutput);
    EXPECT_EQ(TempFolder::Read(ServerRoot() + "/minutes.txt"), "through the relay");
}

}  // namespace
}  // namespace quillet::setup
