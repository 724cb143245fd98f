// Empty files and names beginning with a dot between our client and our server, and the plain
// rule wherever one end speaks only the plain protocol.

#include "shared/root_folder_icon.h"
#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

// What a project of a developer holds: placeholders, dot files at the top and deeper down, a
// repository folder's own files.
Tree DeveloperTree() {
    return {
        {"notes.txt", {"notes", kT1}},
        {"pkg/__init__.py", {"", kT1 + 1}},
        {"empty/.gitkeep", {"", kT1 + 2}},
        {".gitignore", {"build/\n", kT1 + 3}},
        {"src/.editorconfig", {"root = true\n", kT1 + 4}},
        {"repo/.git/HEAD", {"ref: refs/heads/main\n", kT1 + 5}},
    };
}

std::string RuleFile(const ClientSide& side) { return side.base + "/Config/ScanRule_1_" + kProject + ".txt"; }

class EmptyAndDotFilesTest : public SyncFixture {
protected:
    void PutTree(const ClientSide& side, const Tree& tree) {
        for (const auto& [path, file] : tree) Put(side.root, path, file.bytes, file.seconds);
    }
};

TEST_F(EmptyAndDotFilesTest, EmptyAndDotFilesTravelFromOneClientToAnotherThroughTheServer) {
    StartServer();
    const Tree tree = DeveloperTree();
    PutTree(a, tree);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees(tree);
    EXPECT_EQ(ReadTree(ServerRoot()), tree) << Describe(ReadTree(ServerRoot()));
    EXPECT_EQ(quillet::test::TempFolder::Read(RuleFile(b)), "empty-and-dot-files\n");
    // Both ends hash by the same rule: in step now, the next session ends at the total hash and
    // fetches no list.
    const std::string serverList = a.base + "/Config/Server_1_" + kProject + ".xml";
    const auto listTime = fs::last_write_time(serverList);
    const RunResult again = RunOnce(a);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(fs::last_write_time(serverList), listTime) << again.output;
}

TEST_F(EmptyAndDotFilesTest, AFileTruncatedToZeroArrivesEmptyInsteadOfBeingDeleted) {
    StartServer();
    Put(a.root, "log/today.txt", "a day's lines", kT1);
    SyncOk(a);
    SyncOk(b);
    Put(a.root, "log/today.txt", "", kT1 + 100);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"log/today.txt", {"", kT1 + 100}}});
    // And back from the empty version to a full one.
    Put(b.root, "log/today.txt", "next day", kT1 + 200);
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees({{"log/today.txt", {"next day", kT1 + 200}}});
}

TEST_F(EmptyAndDotFilesTest, TheClientsOwnFilesInTheRootNeverTravelButTheSameNamesDeeperDo) {
    StartServer();
    Put(a.root, kDirectoryFileName, "[Desktop Entry]\nIcon=a\n", kT1);
    Put(a.root, kFolderIconName, "<svg/>", kT1);
    Put(a.root, std::string("sub/") + kDirectoryFileName, "[Desktop Entry]\n", kT1);
    Put(a.root, "kept.txt", "kept", kT1);
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root), (Tree{{"kept.txt", {"kept", kT1}},
                                      {std::string("sub/") + kDirectoryFileName, {"[Desktop Entry]\n", kT1}}}))
        << Describe(ReadTree(b.root));
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / kDirectoryFileName));
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / kFolderIconName));
}

// Either end speaking only the plain protocol: empty and dot files stay where they are, dot
// folders still travel, and nothing is deleted on either side.
struct PlainEnd {
    const char* name;
    bool clientFeatures;
    bool serverFeatures;
};

class PlainEndTest : public EmptyAndDotFilesTest, public ::testing::WithParamInterface<PlainEnd> {};

TEST_P(PlainEndTest, EmptyAndDotFilesStayWhereTheyAre) {
    serverPeerFeatures = GetParam().serverFeatures;
    if (!GetParam().clientFeatures) generalExtra.push_back({"PeerFeatures", "false"});
    StartServer();
    const Tree tree = DeveloperTree();
    PutTree(a, tree);
    SyncOk(a);
    SyncOk(b);
    SyncOk(a);
    EXPECT_EQ(ReadTree(a.root), tree) << Describe(ReadTree(a.root));
    const Tree plain = {{"notes.txt", {"notes", kT1}}, {"repo/.git/HEAD", {"ref: refs/heads/main\n", kT1 + 5}}};
    EXPECT_EQ(ReadTree(b.root), plain) << Describe(ReadTree(b.root));
    EXPECT_EQ(ReadTree(ServerRoot()), plain) << Describe(ReadTree(ServerRoot()));
}

INSTANTIATE_TEST_SUITE_P(EitherEnd, PlainEndTest,
                         ::testing::Values(PlainEnd{"PlainClient", false, true}, PlainEnd{"PlainServer", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The client scans before it logs in, by the rule of the last session: when the server answers
// another one, it scans again before anything is compared, in both directions of the change.
TEST_F(EmptyAndDotFilesTest, AClientWhoseServerChangesItsRuleScansAgainBeforeComparing) {
    serverPeerFeatures = false;
    StartServer();
    const Tree tree = DeveloperTree();
    PutTree(a, tree);
    SyncOk(a);
    EXPECT_EQ(quillet::test::TempFolder::Read(RuleFile(a)), "plain\n");

    StopServer();
    serverPeerFeatures = true;
    StartServer();
    SyncOk(a);
    EXPECT_EQ(quillet::test::TempFolder::Read(RuleFile(a)), "empty-and-dot-files\n");
    SyncOk(b);
    ExpectSameTrees(tree);

    // Back to a plain server: the files it no longer lists are deleted nowhere.
    StopServer();
    serverPeerFeatures = false;
    StartServer();
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(quillet::test::TempFolder::Read(RuleFile(a)), "plain\n");
    ExpectSameTrees(tree);
    EXPECT_EQ(ReadTree(ServerRoot()), tree) << Describe(ReadTree(ServerRoot()));
}

}  // namespace
}  // namespace quillet::integration
