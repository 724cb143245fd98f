// The root's .quilletignore between two clients and a server: what it ignores stays where it is
// on either side, and the file itself travels so that every PC ignores the same.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class IgnorePatternsTest : public SyncFixture {};

TEST_F(IgnorePatternsTest, AnIgnoredFileOnOneSideOnlyIsNeitherTransferredNorDeleted) {
    StartServer();
    const std::string patterns = "# build output\nbuild/\n*.log\n!keep.log\n";
    Put(a.root, ".quilletignore", patterns, kT1);
    Put(a.root, "notes.txt", "notes", kT1);
    Put(a.root, "keep.log", "kept", kT1);
    Put(a.root, "debug.log", "a's log", kT1);
    Put(a.root, "build/app.o", "object", kT1);
    Put(a.root, ".notes.txt.swp", "vim", kT1);  // an editor's file, ignored by default
    SyncOk(a);
    SyncOk(b);  // brings the patterns, which hold from B's next cycle on
    // One the server has and neither client, put there behind the server's back.
    Put(ServerRoot(), "server.log", "server's log", kT1);
    Put(b.root, "b.log", "b's log", kT1);
    SyncOk(b);
    SyncOk(a);
    const Tree synced = {{".quilletignore", {patterns, kT1}}, {"notes.txt", {"notes", kT1}}, {"keep.log", {"kept", kT1}}};
    Tree onA = synced;
    onA["debug.log"] = {"a's log", kT1};
    onA["build/app.o"] = {"object", kT1};
    onA[".notes.txt.swp"] = {"vim", kT1};
    EXPECT_EQ(ReadTree(a.root), onA) << Describe(ReadTree(a.root));
    Tree onB = synced;
    onB["b.log"] = {"b's log", kT1};
    EXPECT_EQ(ReadTree(b.root), onB) << Describe(ReadTree(b.root));
    Tree onServer = synced;
    onServer["server.log"] = {"server's log", kT1};
    EXPECT_EQ(ReadTree(ServerRoot()), onServer) << Describe(ReadTree(ServerRoot()));
}

TEST_F(IgnorePatternsTest, AFileDeletedWhileIgnoredComesBackWhenThePatternGoesInsteadOfBeingDeletedOnTheServer) {
    StartServer();
    Put(a.root, "notes.txt", "notes", kT1);
    Put(a.root, "x.log", "log", kT1);
    SyncOk(a);
    SyncOk(b);
    // A ignores the logs; B takes the patterns with the cycle after the one that brought them.
    Put(a.root, ".quilletignore", "*.log\n", kT1 + 10);
    SyncOk(a);
    SyncOk(b);
    SyncOk(b);
    fs::remove(fs::path(b.root) / "x.log");
    SyncOk(b);
    EXPECT_TRUE(fs::exists(fs::path(ServerRoot()) / "x.log"));
    // Un-ignored again: the record says x.log was in step, but that was before it was ignored.
    Put(b.root, ".quilletignore", "# nothing\n", kT1 + 20);
    SyncOk(b);
    SyncOk(a);
    ExpectSameTrees({{"notes.txt", {"notes", kT1}}, {"x.log", {"log", kT1}}, {".quilletignore", {"# nothing\n", kT1 + 20}}});
    EXPECT_TRUE(fs::exists(fs::path(ServerRoot()) / "x.log"));
}

// A folder that holds only ignored files is no reason to delete the server's file of its name:
// the name stays unsynced on that PC, with a warning, until one of them is renamed. So too once
// the folder's synced files have gone because another PC made a file of the folder.
TEST_F(IgnorePatternsTest, AFolderOfIgnoredFilesDoesNotTakeTheNameFromTheServersFile) {
    StartServer();
    Put(a.root, "d/x.txt", "synced", kT1);
    SyncOk(a);
    SyncOk(b);
    Put(a.root, "d/.x.txt.swp", "vim", kT1);
    fs::remove_all(fs::path(b.root) / "d");
    Put(b.root, "d", "b's file", kT1 + 10);
    SyncOk(b);
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(ReadTree(a.root), (Tree{{"d/.x.txt.swp", {"vim", kT1}}})) << Describe(ReadTree(a.root));
    EXPECT_EQ(ReadTree(b.root), (Tree{{"d", {"b's file", kT1 + 10}}})) << Describe(ReadTree(b.root));
    EXPECT_EQ(ReadTree(ServerRoot()), (Tree{{"d", {"b's file", kT1 + 10}}})) << Describe(ReadTree(ServerRoot()));
}

// A folder left holding only an empty folder holds nothing ignored: it is not kept out of step
// as one of ignored files is. Both sides changed it, so the folder keeps its name and the server's
// file arrives beside it as its conflict copy, on every side alike.
TEST_F(IgnorePatternsTest, AFolderOfEmptyFoldersIsNotHeldAsOneOfIgnoredFiles) {
    StartServer();
    Put(a.root, "d/inner/x.txt", "synced", kT1);
    Put(a.root, "keep.txt", "keeps the root from looking empty", kT1);
    SyncOk(a);
    SyncOk(b);
    fs::remove(fs::path(a.root) / "d/inner/x.txt");
    fs::remove_all(fs::path(b.root) / "d");
    Put(b.root, "d", "b's file", kT1 + 10);
    SyncOk(b);
    SyncOk(a);
    const Tree onServer = ReadTree(ServerRoot());
    EXPECT_EQ(ReadTree(a.root), onServer) << Describe(ReadTree(a.root));
    ASSERT_EQ(onServer.size(), 2u) << Describe(onServer);
    EXPECT_TRUE(onServer.begin()->first.starts_with("d (conflict ")) << Describe(onServer);
    EXPECT_EQ(onServer.begin()->second.bytes, "b's file");
}

}  // namespace
}  // namespace quillet::integration
