// Changes, deletions and conflicts travelling between two clients through a real server.

#include "tests/integration/sync_fixture.h"

#include <ctime>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class PropagationTest : public SyncFixture {
protected:
    // Both clients hold the same two files.
    void InStep() {
        StartServer();
        Put(a.root, "keep.txt", "keep", kT1);
        Put(a.root, "sub/change.txt", "old text", kT1);
        SyncOk(a);
        SyncOk(b);
        ExpectSameTrees({{"keep.txt", {"keep", kT1}}, {"sub/change.txt", {"old text", kT1}}});
    }
    ClientSide& Side(bool first) { return first ? a : b; }
};

TEST_F(PropagationTest, FilesOnBothSidesAreJoinedWithoutDeletions) {
    StartServer();
    Put(a.root, "from-a.txt", "A", kT1);
    Put(b.root, "from-b/note.txt", "B", kT1 + 5);
    SyncOk(a);
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees({{"from-a.txt", {"A", kT1}}, {"from-b/note.txt", {"B", kT1 + 5}}});
}

// Each direction: the changing side syncs, then the other one.
TEST_F(PropagationTest, ANewerVersionTravelsInEitherDirection) {
    InStep();
    for (bool fromA : {true, false}) {
        const std::string text = fromA ? "changed on A" : "changed on B";
        const std::int64_t time = fromA ? kT1 + 100 : kT1 + 200;
        Put(Side(fromA).root, "sub/change.txt", text, time);
        SyncOk(Side(fromA));
        SyncOk(Side(!fromA));
        SCOPED_TRACE(fromA ? "A to B" : "B to A");
        ExpectSameTrees({{"keep.txt", {"keep", kT1}}, {"sub/change.txt", {text, time}}});
    }
}

TEST_F(PropagationTest, ADeletionTravelsInEitherDirectionThroughThePreviousLists) {
    InStep();
    fs::remove(fs::path(a.root) / "keep.txt");
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"sub/change.txt", {"old text", kT1}}});
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / "keep.txt"));

    Put(b.root, "third.txt", "third", kT1);
    SyncOk(b);
    SyncOk(a);
    fs::remove(fs::path(b.root) / "sub/change.txt");
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees({{"third.txt", {"third", kT1}}});
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / "sub/change.txt"));
}

// "NAME (conflict YYYY-MM-DD HHMMSS CLIENT).EXT" with the kept version's time in local time.
std::string ConflictCopy(const std::string& stem, const std::string& extension, std::int64_t seconds,
                         const std::string& client) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&at, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &parts);
    return stem + " (conflict " + stamp + " " + client + ")" + extension;
}

// A syncs its change first; then B finds that both sides changed. When B's version is the newer
// one it is uploaded and the server's (A's) is kept as B's conflict copy; when it is the older
// one, A's is downloaded and B's own is kept. Either way the copy then reaches A like any file.
TEST_F(PropagationTest, WhenBothChangedTheNewerWinsAndTheOtherIsKeptAsAConflictCopy) {
    InStep();
    struct Case {
        const char* what;
        std::int64_t timeA;
        std::int64_t timeB;
    };
    for (const Case& c : {Case{"B newer: upload", kT1 + 50, kT1 + 90}, Case{"B older: download", kT1 + 190, kT1 + 150}}) {
        SCOPED_TRACE(c.what);
        const std::string textA = std::string("A's change, ") + c.what;
        const std::string textB = std::string("B's change, ") + c.what;
        Put(a.root, "sub/change.txt", textA, c.timeA);
        Put(b.root, "sub/change.txt", textB, c.timeB);
        SyncOk(a);
        const RunResult conflict = RunOnce(b);
        ASSERT_EQ(conflict.exitCode, 0) << conflict.output;
        const bool bWins = c.timeB > c.timeA;
        const TreeFile winner = bWins ? TreeFile{textB, c.timeB} : TreeFile{textA, c.timeA};
        const TreeFile loser = bWins ? TreeFile{textA, c.timeA} : TreeFile{textB, c.timeB};
        const std::string copy = ConflictCopy("change", ".txt", loser.seconds, b.name);
        EXPECT_NE(conflict.output.find("sub\\change.txt: changed on both sides since the last synchronisation, the other version is kept as '" +
                                           copy + "'"),
                  std::string::npos)
            << conflict.output;
        EXPECT_EQ(ReadTree(b.root).at("sub/" + copy), loser);
        // The copy stands on the side where the loser would have been replaced.
        if (bWins) {
            EXPECT_EQ(ReadTree(ServerRoot()).at("sub/" + copy), loser);
        }

        SyncOk(b);
        SyncOk(a);
        const Tree expected{{"keep.txt", {"keep", kT1}}, {"sub/change.txt", winner}, {"sub/" + copy, loser}};
        ExpectSameTrees(expected);
        // Nothing more to keep: the next cycles find both sides in step.
        const RunResult again = RunOnce(b);
        EXPECT_EQ(again.output.find("(conflict"), std::string::npos) << again.output;
        fs::remove(fs::path(a.root) / "sub" / copy);
        SyncOk(a);
        SyncOk(b);
    }
}

// Two edits of one second and one length are still two versions: the one the server took first
// stays under the name, the other beside it, on both PCs.
TEST_F(PropagationTest, TwoVersionsOfTheSameSecondAreBothKept) {
    InStep();
    Put(a.root, "sub/change.txt", "A's text", kT1 + 60);
    Put(b.root, "sub/change.txt", "B's text", kT1 + 60);
    SyncOk(a);
    SyncOk(b);
    SyncOk(b);  // the copy goes up as a new file
    SyncOk(a);
    const Tree tree = ReadTree(b.root);
    EXPECT_EQ(tree.at("sub/change.txt").bytes, "A's text");
    bool kept = false;
    for (const auto& [path, file] : tree) kept = kept || (path != "sub/change.txt" && file.bytes == "B's text");
    EXPECT_TRUE(kept) << Describe(tree);
    EXPECT_EQ(ReadTree(a.root), tree);
}

TEST_F(PropagationTest, AFolderTheUserMayNotWriteIsNotUploadedButStillDownloaded) {
    noWriteForB = {"Archive"};
    StartServer();
    Put(a.root, "Archive/old.txt", "archived", kT1);
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root).at("Archive/old.txt"), (TreeFile{"archived", kT1}));
    Put(b.root, "Archive/new-from-b.txt", "refused", kT1 + 5);
    (void)RunOnce(b);
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / "Archive/new-from-b.txt"));
    EXPECT_TRUE(fs::exists(fs::path(b.root) / "Archive/new-from-b.txt"));
    SyncOk(a);
    EXPECT_FALSE(fs::exists(fs::path(a.root) / "Archive/new-from-b.txt"));
}

// Dot files travel between our ends (empty_and_dot_files_test.cpp has the plain rule).
TEST_F(PropagationTest, FilteredAndLockFilesStayWhereTheyAre) {
    a.fileFilters = {".tmp"};
    a.folderFilters = {"cache"};
    b.fileFilters = {".tmp"};
    b.folderFilters = {"cache"};
    StartServer();
    Put(a.root, "report.doc", "report", kT1);
    Put(a.root, "~$report.doc", "lock", kT1);
    Put(a.root, ".hidden", "hidden", kT1);
    Put(a.root, "build.tmp", "scratch", kT1);
    Put(a.root, "build.tmpx", "also filtered: the filter is a substring", kT1);
    Put(a.root, "cache/blob", "cached", kT1);
    Put(a.root, "cachex/kept", "not the filtered folder", kT1);
    Put(a.root, ".config/settings", "inside a hidden folder", kT1);
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root), (Tree{{"report.doc", {"report", kT1}},
                                      {"cachex/kept", {"not the filtered folder", kT1}},
                                      {".hidden", {"hidden", kT1}},
                                      {".config/settings", {"inside a hidden folder", kT1}}}))
        << Describe(ReadTree(b.root));
    EXPECT_EQ(ReadTree(a.root).size(), 8u);
}

TEST_F(PropagationTest, EqualTotalHashesEndTheSessionWithoutAListButRotateTheLists) {
    InStep();
    const std::string config = a.base + "/Config/";
    const std::string serverList = config + "Server_1_" + kProject + ".xml";
    const std::string previousScan = config + "Scanresult_1_" + kProject + ".xml.old";
    ASSERT_TRUE(fs::exists(serverList));
    ASSERT_TRUE(fs::exists(previousScan));
    const auto listTime = fs::last_write_time(serverList);
    fs::remove(previousScan);

    const RunResult r = RunOnce(a);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("preparing server XML result file"), std::string::npos) << r.output;
    EXPECT_EQ(fs::last_write_time(serverList), listTime);
    EXPECT_TRUE(fs::exists(previousScan));
    EXPECT_TRUE(fs::exists(serverList + ".old"));
}

TEST_F(PropagationTest, AMissingRootFailsTheScanAndTouchesNothingOnTheServer) {
    InStep();
    fs::remove_all(a.root);
    const RunResult r = RunOnce(a);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open root folder: Project '" + kProject + "'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Scan failed, Project '" + kProject + "'"), std::string::npos) << r.output;
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root).size(), 2u);
    EXPECT_EQ(ReadTree(ServerRoot()).size(), 2u);
}

TEST_F(PropagationTest, AnEmptiedRootDeletesNothingOnTheServer) {
    InStep();
    fs::remove_all(a.root);
    fs::create_directories(a.root);
    const RunResult r = RunOnce(a);
    EXPECT_NE(r.exitCode, 0) << r.output;
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root).size(), 2u);
    EXPECT_EQ(ReadTree(ServerRoot()).size(), 2u);
}

TEST_F(PropagationTest, AServerThatIsDownFailsTheCycleAndTheNextCycleRecovers) {
    // Started once so that the clients know its port, then down when the first cycle runs.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StopServer();
    Put(a.root, "waiting.txt", "for the server", kT1);
    const RunResult down = RunOnce(a);
    EXPECT_EQ(down.exitCode, 1) << down.output;
    EXPECT_NE(down.output.find("unable to connect to server"), std::string::npos) << down.output;
    StartServer();
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"waiting.txt", {"for the server", kT1}}});
}

}  // namespace
}  // namespace quillet::integration
