#include "sync_folders_fixture.h"

#include "client/sync/deletion_guard.h"

#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>

namespace quillet::sync::test {
namespace {

namespace fs = std::filesystem;
using protocol::test::NoiseText;

class SyncFoldersServerTest : public SyncFoldersFixture {};

TEST_F(SyncFoldersServerTest, FirstSyncCopiesBothWaysWithoutDeletingAnything) {
    PutLocal("a.txt", "local root file", 10);
    PutLocal("Sub/b.bin", NoiseText(5000, 1), 11);
    PutServer("c.txt", "server root file", 12);
    PutServer("Deep/Er/d.txt", NoiseText(3000, 2), 13);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.transfers, 4);
    EXPECT_FALSE(r.moreToDo);
    EXPECT_EQ(Tree(clientRoot.Path()).size(), 4u);
    ExpectTreesEqual();
}

// The first comparison looks at every file once, to record them; from then on equal hashes
// are enough.
TEST_F(SyncFoldersServerTest, EqualTotalHashesLookAtNothingOnceTheFilesAreRecorded) {
    PutLocal("a.txt", "same", 10);
    PutServer("a.txt", "same", 10);
    ASSERT_TRUE(Session().succeeded);
    WriteLists();
    const SyncFoldersResult r = Run();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.decisions, 0);
}

TEST_F(SyncFoldersServerTest, ChangesAndDeletionsPropagateWithThePreviousLists) {
    for (const char* name : {"keep.txt", "gone-local.txt", "Old/gone-server.txt", "edit-local.txt", "edit-server.txt"}) {
        PutLocal(name, name, 20);
        PutServer(name, name, 20);
    }
    ASSERT_TRUE(Session().succeeded);  // in step; lists rotated

    fs::remove(clientRoot / "gone-local.txt");
    fs::remove(ServerRoot() + "/Old/gone-server.txt");
    PutLocal("edit-local.txt", "edited here", 30);
    PutServer("edit-server.txt", "edited there", 31);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.transfers, 2);
    EXPECT_FALSE(ServerExists("gone-local.txt"));
    EXPECT_FALSE(LocalExists("Old/gone-server.txt"));
    EXPECT_FALSE(LocalExists("Old"));  // the emptied folder went with it
    EXPECT_EQ(ReadFile(ServerRoot() + "/edit-local.txt"), "edited here");
    EXPECT_EQ(ReadFile(clientRoot / "edit-server.txt"), "edited there");
    EXPECT_TRUE(window.UserLogged("deleted local file: Old\\gone-server.txt"));
    ExpectTreesEqual();
}

// The session scans the tree again only when the comparison wrote into it.
TEST_F(SyncFoldersServerTest, TheResultTellsWhetherTheComparisonWroteIntoTheLocalTree) {
    for (const char* name : {"up.txt", "gone-local.txt", "down.txt", "gone-server.txt", "both.txt"}) {
        PutLocal(name, name, 20);
        PutServer(name, name, 20);
    }
    ASSERT_TRUE(Session().succeeded);
    const struct {
        const char* what;
        std::function<void()> change;
        bool written;
    } cases[] = {
        {"an upload", [&] { PutLocal("up.txt", "edited here", 30); }, false},
        {"a deletion on the server", [&] { fs::remove(clientRoot / "gone-local.txt"); }, false},
        {"a download", [&] { PutServer("down.txt", "edited there", 31); }, true},
        {"a local deletion", [&] { fs::remove(ServerRoot() + "/gone-server.txt"); }, true},
        {"a change on both sides", [&] {
             PutLocal("both.txt", "mine", 32);
             PutServer("both.txt", "theirs", 33);
         }, true},
        {"the conflict copy going up", [] {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const SyncFoldersResult r = Session();
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.localTreeChanged, c.written);
        // The conflict copy made here goes up with the next session.
        if (!c.written || std::string_view(c.what) != "a change on both sides") {
            ExpectTreesEqual();
        }
    }
}

TEST_F(SyncFoldersServerTest, AChangeOnOneSideWinsOverADeletionOnTheOther) {
    PutLocal("changed-on-server.txt", "v1", 20);
    PutServer("changed-on-server.txt", "v1", 20);
    PutLocal("Docs/changed-locally.txt", "v1", 20);
    PutServer("Docs/changed-locally.txt", "v1", 20);
    ASSERT_TRUE(Session().succeeded);

    fs::remove(clientRoot / "changed-on-server.txt");
    PutServer("changed-on-server.txt", "v2 from another client", 40);
    fs::remove(ServerRoot() + "/Docs/changed-locally.txt");
    PutLocal("Docs/changed-locally.txt", "v2 from here", 41);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(ReadFile(clientRoot / "changed-on-server.txt"), "v2 from another client");
    EXPECT_EQ(ReadFile(ServerRoot() + "/Docs/changed-locally.txt"), "v2 from here");
    ExpectTreesEqual();
}

// Two files of one name made in the same second are two versions when their lengths differ:
// the server's stays under the name, the local one beside it, and the copy then goes up.
TEST_F(SyncFoldersServerTest, SameSecondWithOtherLengthsKeepsBothVersions) {
    PutLocal("a.txt", "local bytes", 20);
    PutServer("a.txt", "server bytes", 20);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(ReadFile(clientRoot / "a.txt"), "server bytes");
    ASSERT_TRUE(Session().succeeded);
    ExpectTreesEqual();
    const auto tree = Tree(ServerRoot());
    EXPECT_EQ(tree.size(), 2u);
    bool kept = false;
    for (const auto& [path, file] : tree) kept = kept || (path != "a.txt" && file.first == "local bytes");
    EXPECT_TRUE(kept);
}

TEST_F(SyncFoldersServerTest, ALocalFileChangedSinceTheScanIsNeitherReplacedNorDeleted) {
    PutLocal("replace-me.txt", "old", 20);
    PutServer("replace-me.txt", "old", 20);
    PutLocal("delete-me.txt", "old", 20);
    PutServer("delete-me.txt", "old", 20);
    ASSERT_TRUE(Session().succeeded);

    PutServer("replace-me.txt", "newer on the server", 30);
    fs::remove(ServerRoot() + "/delete-me.txt");
    PutServer("new-on-server.txt", "server copy", 30);
    WriteLists();
    // The user writes after the scan and before the comparison reaches the files.
    PutLocal("replace-me.txt", "typed after the scan", 35);
    PutLocal("delete-me.txt", "typed after the scan", 36);
    PutLocal("new-on-server.txt", "made after the scan", 37);
    const SyncFoldersResult r = Run();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(ReadFile(clientRoot / "replace-me.txt"), "typed after the scan");
    EXPECT_EQ(ReadFile(clientRoot / "delete-me.txt"), "typed after the scan");
    EXPECT_EQ(ReadFile(clientRoot / "new-on-server.txt"), "made after the scan");
    EXPECT_EQ(window.CountLogged("file changed since the scan, left for the next cycle"), 3);
}

TEST_F(SyncFoldersServerTest, AnEmptyRootWhoseLastScanHeldFilesDeletesNothingOnTheServer) {
    PutLocal("a.txt", "a", 20);
    PutLocal("Sub/b.txt", "b", 20);
    PutServer("a.txt", "a", 20);
    PutServer("Sub/b.txt", "b", 20);
    ASSERT_TRUE(Session().succeeded);

    fs::remove_all(clientRoot / "a.txt");
    fs::remove_all(clientRoot / "Sub");
    const SyncFoldersResult r = Session();
    EXPECT_FALSE(r.succeeded);
    EXPECT_TRUE(r.emptyRootRefused);
    EXPECT_TRUE(ServerExists("a.txt"));
    EXPECT_TRUE(ServerExists("Sub/b.txt"));
    EXPECT_TRUE(window.Logged("project folder is empty although the last scan held files"));
}

TEST_F(SyncFoldersServerTest, HeldDeletionsWarnOnceByBalloonAndGoAheadOnlyWhenConfirmed) {
    for (int i = 0; i < 12; ++i) {
        PutLocal("f" + std::to_string(i) + ".txt", "x", 20);
        PutServer("f" + std::to_string(i) + ".txt", "x", 20);
    }
    ASSERT_TRUE(Session().succeeded);
    for (int i = 0; i < 11; ++i) fs::remove(clientRoot / ("f" + std::to_string(i) + ".txt"));
    PutLocal("new.txt", "travels", 20);

    for (int session = 0; session < 2; ++session) {
        const SyncFoldersResult r = Session();
        EXPECT_FALSE(r.succeeded);
        EXPECT_TRUE(r.deletionsHeld);
        EXPECT_TRUE(ServerExists("f0.txt"));
        EXPECT_TRUE(ServerExists("new.txt"));
        EXPECT_EQ(project.heldDeletions.load(), guard::kLargeDeletion);
    }
    EXPECT_EQ(window.CountLogged("11 files would be deleted on the server"), 2);
    EXPECT_EQ(window.CountBalloons("11 files would be deleted on the server"), 1);

    ConfirmHeldDeletions(project);
    const SyncFoldersResult confirmed = Session();
    EXPECT_TRUE(confirmed.succeeded);
    EXPECT_FALSE(ServerExists("f0.txt"));
    EXPECT_TRUE(ServerExists("f11.txt"));
    EXPECT_EQ(project.heldDeletions.load(), 0u);
    EXPECT_EQ(project.confirmedDeletions.load(), 0u);  // used once
}

TEST_F(SyncFoldersServerTest, LockedAndReadOnlyLocalFilesAreSkippedWithAWarning) {
    PutLocal("readonly.txt", "old", 20);
    PutServer("readonly.txt", "old", 20);
    ASSERT_TRUE(Session().succeeded);
    PutServer("readonly.txt", "newer", 30);
    fs::permissions(clientRoot / "readonly.txt", fs::perms::owner_read);
    const SyncFoldersResult r = Session();
    fs::permissions(clientRoot / "readonly.txt", fs::perms::owner_all);
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(ReadFile(clientRoot / "readonly.txt"), "old");
    EXPECT_TRUE(window.Logged("file is locked, will be skipped: RootFolder\\readonly.txt"));
}

TEST_F(SyncFoldersServerTest, ANewerLocalFileInAFolderWithoutWriteRightStaysWithAWarning) {
    ASSERT_TRUE(protocol::OpenSession(*connection, {kProject, "Project1", "bob", "bobpw", "PC-1"},
                                      protocol::ProjectLink{}, protocol::SessionRole::Main,
                                      *std::make_unique<std::string>()));
    project.userName = "bob";
    project.SetUserPassword("bobpw");
    PutLocal("Archive/report.txt", "newer here", 30);
    PutServer("Archive/report.txt", "older there", 20);
    WriteLists("bob");
    const SyncFoldersResult r = Run();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/Archive/report.txt"), "older there");
    EXPECT_TRUE(window.Logged("no write access on server, file will not be updated: Archive\\report.txt"));
}

TEST_F(SyncFoldersServerTest, FilteredFoldersOnTheServerAreNotDownloaded) {
    project.folderFilters = {"Private"};
    project.fileFilters = {".tmp"};
    PutServer("Private/secret.txt", "x", 20);
    PutServer("Work/Private/deeper.txt", "x", 20);
    PutServer("Work/draft.tmp", "x", 20);
    PutServer("Work/plan.txt", "plan", 20);
    const SyncFoldersResult r = Session();
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(Tree(clientRoot.Path()).size(), 1u);
    EXPECT_TRUE(LocalExists("Work/plan.txt"));
}

TEST_F(SyncFoldersServerTest, NamesThatLeaveTheRootAreSkippedWithAWarning) {
    PutServer("Evil/payload.txt", "x", 20);
    PutServer("fine.txt", "fine", 20);
    WriteLists();
    // A server that names a folder outside the root.
    std::string list = ReadFile(paths.serverList);
    const auto at = list.find("<Foldername>Evil</Foldername>");
    ASSERT_NE(at, std::string::npos);
    list.replace(at, std::string("<Foldername>Evil</Foldername>").size(), "<Foldername>..\\..\\Evil</Foldername>");
    std::ofstream(paths.serverList, std::ios::binary) << list;
    const SyncFoldersResult r = Run();
    EXPECT_TRUE(r.succeeded);
    EXPECT_TRUE(LocalExists("fine.txt"));
    EXPECT_FALSE(fs::exists(fs::path(clientRoot.Path()).parent_path().parent_path() / "Evil"));
    EXPECT_TRUE(window.Logged("name leaves the project folder, skipped: ..\\..\\Evil"));
}

TEST_F(SyncFoldersServerTest, UnreadableListsFailTheComparison) {
    WriteLists();
    fs::remove(paths.serverList);
    EXPECT_FALSE(Run().succeeded);
    EXPECT_TRUE(window.Logged("unable to read server XML for project: 'Office'"));
    WriteLists();
    std::ofstream(paths.localScan) << "<Scanresult><General/>";
    scanned.reset();  // the scan's list is read back from its file
    EXPECT_FALSE(Run().succeeded);
    EXPECT_TRUE(window.Logged("unable to read client XML for project: 'Office'"));
}

}  // namespace
}  // namespace quillet::sync::test
