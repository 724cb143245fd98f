// QuilletClient --status: each project's last cycle, as the client recorded it, from another
// process.

#include "tests/integration/sync_fixture.h"

#include <regex>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class ClientStatusTest : public SyncFixture {
protected:
    static bool Matches(const std::string& text, const std::string& pattern) {
        return std::regex_search(text, std::regex(pattern));
    }
};

TEST_F(ClientStatusTest, StatusShowsTheLastCycleOfEachProjectWithItsFilesAndError) {
    const RunResult none = Status(a);
    EXPECT_EQ(none.exitCode, 1) << none.output;
    EXPECT_NE(none.output.find("no cycle recorded yet in '" + a.base + "'"), std::string::npos) << none.output;

    StartServer();
    Put(b.root, "one.txt", "1", kT1);
    Put(b.root, "sub/two.txt", "22", kT1);
    SyncOk(b);
    Put(b.root, "three.txt", "333", kT1);
    SyncOk(a);  // receives two
    const std::string stamp = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";
    RunResult ok = Status(a);
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_TRUE(Matches(ok.output, "^Project '" + kProject + "': all synced, last successful session " + stamp + "\n"))
        << ok.output;
    EXPECT_TRUE(Matches(ok.output, "\n  last cycle " + stamp + ": success, 0 sent, 2 received, 0 deleted, 0 conflict copies\n"))
        << ok.output;
    SyncOk(b);  // sends the third
    ok = Status(b);
    EXPECT_TRUE(Matches(ok.output, "\n  last cycle " + stamp + ": success, 1 sent, 0 received, 0 deleted, 0 conflict copies\n"))
        << ok.output;

    StopServer();
    const RunResult failed = RunOnce(a);
    ASSERT_EQ(failed.exitCode, 1) << failed.output;
    const RunResult status = Status(a);
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_TRUE(Matches(status.output, "^Project '" + kProject + "': error: .+\n")) << status.output;
    EXPECT_TRUE(Matches(status.output, "\n  last cycle " + stamp + ": failed, 0 sent, 0 received, 0 deleted, 0 conflict copies\n"))
        << status.output;
    // The failed cycle moved nothing: the one before that did stays in view, and so does its error.
    EXPECT_TRUE(Matches(status.output, "\n  last cycle that moved files " + stamp + ": 0 sent, 2 received, 0 deleted, 0 conflict copies\n"))
        << status.output;
    EXPECT_TRUE(Matches(status.output, "\n  last error " + stamp + ": .+\n")) << status.output;
}

TEST_F(ClientStatusTest, AfterARefusalTheStatusNamesTheSessionsCauseNotAWarningBeforeIt) {
    StartServer();
    SyncOk(a);
    // A name a Windows server could not store: its warning comes before every session.
    Put(a.root, "c:d.txt", "skipped", kT1);
    std::ofstream(work / "server/backup.lock") << "";
    const RunResult refused = RunOnce(a);
    ASSERT_EQ(refused.exitCode, 1) << refused.output;
    const RunResult status = Status(a);
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_TRUE(Matches(status.output, "^Project '" + kProject + "': error: Project '" + kProject +
                                           "': Connection refused, Backup running\n"))
        << status.output;
}

TEST_F(ClientStatusTest, ADamagedStateFileIsReportedNotShown) {
    fs::create_directories(a.base + "/Config");
    std::ofstream(a.base + "/Config/ClientStatus.txt", std::ios::binary) << "QuilletClientStatus\t1\nOffice\tyesterday\n";
    const RunResult r = Status(a);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("the state file cannot be read"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace quillet::integration
