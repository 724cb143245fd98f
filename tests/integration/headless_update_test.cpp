// The update check of a headless client against a real QuilletWeb over HTTPS: a client that keeps
// running asks once at its first tick, a run of one cycle does not ask.

#include "tests/integration/relay_process_fixture.h"

namespace quillet::integration {
namespace {

class HeadlessUpdateTest : public RelayProcessFixture {};

TEST_F(HeadlessUpdateTest, AHeadlessClientLogsANewerPublishedVersionAndAOneCycleRunDoesNotAsk) {
    appVersion = "6.22";
    serverAddress = "127.0.0.1";
    WriteSite();
    StartWeb();
    StartServer();
    const std::string notice = "New version available!";

    const RunResult once = RunOnce(a);
    EXPECT_EQ(once.exitCode, 0) << once.output;
    EXPECT_EQ(once.output.find(notice), std::string::npos) << once.output;

    const std::string out = work / "headless.out";
    auto client = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--headless",
                                                 "--short-timing", "--base", a.base},
                                                out, environment);
    ASSERT_TRUE(client);
    EXPECT_TRUE(WaitForOutput(client, out, notice)) << quillet::test::TempFolder::Read(out);
    ASSERT_TRUE(client->Send(platform::ChildSignal::Terminate));
    EXPECT_EQ(client->Wait(30000).value_or(-1), 0);
    const std::string logbook = ReadTree(a.base + "/logs").begin()->second.bytes;
    EXPECT_NE(logbook.find("Warning: " + std::string(notice)), std::string::npos) << logbook;
}

}  // namespace
}  // namespace quillet::integration
