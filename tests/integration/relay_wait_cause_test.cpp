// A headless client whose relay does not bring the server ends its wait with a cause of its own —
// the relay not reachable, the introduction closed, no answer — in its log and in --status,
// instead of only "unable to connect to server".

#include "tests/integration/relay_process_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class RelayWaitCauseTest : public RelayProcessFixture {
protected:
    // One --once cycle with the client's real time-outs, which is to fail with cause: in its log
    // as the session's failure and in --status as the project's error. The limit is generous: a
    // wait through all the time-outs (two tries of 10 s on each of two sockets) would pass it.
    void ExpectCycleFailsWith(const std::string& cause,
                              const std::string& identifier = integration::test::kIdentifier) {
        UseRelay(identifier);
        Put(a.root, "waits.txt", "stays here", kT1);
        WriteClientConfig(a, a.password);
        const std::string out = work / "cycle.out";
        auto child = platform::ChildProcess::Start(
            {std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--once", "--base", a.base}, out, environment);
        ASSERT_TRUE(child);
        const std::optional<int> status = child->Wait(35000);
        const std::string output = quillet::test::TempFolder::Read(out);
        ASSERT_TRUE(status.has_value()) << "the cycle waited on although its cause was known:\n" << output;
        EXPECT_NE(*status, 0) << output;
        const std::string project = "Project '" + kProject + "'";
        EXPECT_NE(output.find("unable to connect to server: " + project + " (" + cause + ")"), std::string::npos)
            << output;
        const RunResult report = Status(a);
        EXPECT_NE(report.output.find(project + ": error: " + project + ": " + cause), std::string::npos)
            << report.output;
        EXPECT_NE(report.output.find(": " + project + ": " + cause + "\n"), std::string::npos)
            << "the last error names the cause:\n" << report.output;
        EXPECT_TRUE(ReadTree(ServerRoot()).empty());
    }
    std::string RelayAt() const { return "relay service at 127.0.0.1 port " + std::to_string(relayPort) + ": "; }
    static inline const std::string kClosed =
        "closed the connection without bringing the server: no server is registered there under this client's "
        "RelayServiceIdentifier, or the relay refuses it (its log names the cause)";
};

TEST_F(RelayWaitCauseTest, NoServerRegisteredForTheIdentifier) {
    registerAtRelay = false;
    ASSERT_NO_FATAL_FAILURE(StartAll());
    ASSERT_NO_FATAL_FAILURE(ExpectCycleFailsWith(RelayAt() + kClosed));
    EXPECT_NE(quillet::test::TempFolder::Read(work / relayOutput).find("no server for identifier"), std::string::npos);
}

TEST_F(RelayWaitCauseTest, TheRelayRefusesTheIntroduction) {
    // Longer than any identifier the relay takes: it refuses the frame and closes.
    webIdentifier = std::string(70, 'A');
    ASSERT_NO_FATAL_FAILURE(StartAll());
    ASSERT_NO_FATAL_FAILURE(ExpectCycleFailsWith(RelayAt() + kClosed, webIdentifier));
    EXPECT_NE(quillet::test::TempFolder::Read(work / relayOutput).find("identifier frame refused"), std::string::npos);
}

TEST_F(RelayWaitCauseTest, TheRelayDoesNotListen) {
    ASSERT_NO_FATAL_FAILURE(StartAll());
    Stop(relay);
    ASSERT_NO_FATAL_FAILURE(ExpectCycleFailsWith("relay service not reachable at 127.0.0.1 port " +
                                                 std::to_string(relayPort) + ": connection refused"));
}

TEST_F(RelayWaitCauseTest, ARelayThatNeverAnswersIsNamedWithTheTimeWaited) {
    // Something listens where the directory names the relay, but never speaks: the kernel takes
    // the connection and nobody reads it. The cause is known after the first socket's tries.
    platform::TcpListener silent;
    ASSERT_TRUE(silent.Listen("127.0.0.1", 0));
    relayPort = silent.Port();
    ASSERT_NO_FATAL_FAILURE(WriteSite());
    ASSERT_NO_FATAL_FAILURE(StartWeb());
    ASSERT_NO_FATAL_FAILURE(ExpectCycleFailsWith(RelayAt() + "no answer to the introduction within 10 s"));
}

}  // namespace
}  // namespace quillet::integration
