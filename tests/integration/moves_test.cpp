// Renames and moves between two of our clients: the server moves the files (nothing goes to its
// trash, nothing is sent again), the other client renames its own copies, the deletion guard does
// not take a moved folder for a mass deletion, and a move onto a name the other side holds keeps
// both versions.

#include "tests/integration/sync_fixture.h"

#include <set>
#include <sys/stat.h>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

std::uint64_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

class MovesTest : public SyncFixture {
protected:
    // Every file below the folder.
    static std::size_t FilesBelow(const fs::path& folder) {
        std::size_t n = 0;
        if (fs::exists(folder))
            for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    std::size_t ServerTrash() const { return FilesBelow(work / ("server/trash/" + kProject)); }
    static std::size_t LocalTrash(const ClientSide& side) { return FilesBelow(fs::path(side.base) / "Trash"); }
    static void Move(const std::string& root, const std::string& from, const std::string& to) {
        fs::create_directories((fs::path(root) / to).parent_path());
        fs::rename(fs::path(root) / from, fs::path(root) / to);
    }
};

TEST_F(MovesTest, ARenameAndAFolderMoveArriveAsMovesAndTheOtherClientRenames) {
    StartServer();
    Tree tree;
    tree["notes/a.txt"] = {"the note", kT1};
    tree["keep.txt"] = {"stays where it is", kT1};
    for (int i = 0; i < 12; ++i) tree["photos/p" + std::to_string(i) + ".jpg"] = {"photo " + std::to_string(i), kT1 + i};
    for (const auto& [path, file] : tree) Put(a.root, path, file.bytes, file.seconds);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees(tree);

    // 13 of 14 files gone from their names: as deletions the guard would hold them.
    Move(a.root, "notes/a.txt", "notes/b.txt");
    Move(a.root, "photos", "archive/photos");
    Tree moved;
    for (const auto& [path, file] : tree) {
        std::string to = path == "notes/a.txt" ? "notes/b.txt" : path;
        if (to.rfind("photos/", 0) == 0) to = "archive/" + to;
        moved[to] = file;
    }
    const std::uint64_t inodeOnB = InodeOf(b.root + "/photos/p3.jpg");
    const RunResult sent = RunOnce(a);
    ASSERT_EQ(sent.exitCode, 0) << sent.output;
    EXPECT_EQ(ReadTree(ServerRoot()), moved);
    EXPECT_EQ(ServerTrash(), 0u);
    SyncOk(b);
    ExpectSameTrees(moved);
    // B renamed its own copies: nothing was fetched, nothing went to its trash.
    EXPECT_EQ(InodeOf(b.root + "/archive/photos/p3.jpg"), inodeOnB);
    EXPECT_EQ(LocalTrash(b), 0u);
    EXPECT_FALSE(fs::exists(b.root + "/photos"));
    // In step on both sides afterwards: nothing more to do either way.
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees(moved);
    EXPECT_EQ(ServerTrash(), 0u);
}

TEST_F(MovesTest, AMoveOntoANameTheOtherSideHoldsKeepsBothVersions) {
    StartServer();
    Put(a.root, "a.txt", "the file A moves", kT1);
    SyncOk(a);
    SyncOk(b);
    // B has a file of its own under the name A is about to give its file.
    Put(b.root, "b.txt", "B's own file of that name", kT1 + 50);
    Move(a.root, "a.txt", "b.txt");
    SyncOk(a);
    SyncOk(b);
    SyncOk(a);
    const Tree ta = ReadTree(a.root), tb = ReadTree(b.root);
    EXPECT_EQ(ta, tb) << "A holds:\n" << Describe(ta) << "B holds:\n" << Describe(tb);
    std::multiset<std::string> contents;
    for (const auto& [path, file] : ta) contents.insert(file.bytes);
    EXPECT_EQ(contents, (std::multiset<std::string>{"the file A moves", "B's own file of that name"}))
        << Describe(ta);
    EXPECT_FALSE(fs::exists(a.root + "/a.txt"));
}

}  // namespace
}  // namespace quillet::integration
