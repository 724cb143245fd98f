// The version history over real processes: the versions of a file from both trashes, deleted
// files and folders brought back, a restore that keeps the file it replaces, and paths that
// lead out of the project refused.

#include "shared/md5.h"
#include "tests/integration/sync_fixture.h"

#include <regex>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

std::string Md5Of(const std::string& bytes) { return CMD5().HashBytes(bytes.data(), bytes.size()); }

class VersionHistoryTest : public SyncFixture {
protected:
    RunResult Client(const ClientSide& side, const std::vector<std::string>& arguments) {
        const std::string out = work / (side.name + "-history.out");
        std::vector<std::string> all = {std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--short-timing", "--base",
                                        side.base};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto child = platform::ChildProcess::Start(all, out, environment);
        RunResult result;
        if (!child) return result;
        result.exitCode = child->Wait(60000).value_or(-1);
        result.output = quillet::test::TempFolder::Read(out);
        return result;
    }
    // The digests of the numbered lines of a --history output, in their order.
    static std::vector<std::string> ListedDigests(const std::string& output) {
        static const std::regex line("\n  [0-9]+  [^\n]*  ([0-9a-f]{32})");
        std::vector<std::string> digests;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            digests.push_back((*it)[1].str());
        return digests;
    }
    // Every file below the client's trash of the project, by content.
    std::vector<std::string> TrashContents(const ClientSide& side) const {
        std::vector<std::string> contents;
        const fs::path trash = fs::path(side.base) / "Trash" / kProject;
        if (fs::exists(trash))
            for (const auto& e : fs::recursive_directory_iterator(trash))
                if (e.is_regular_file()) contents.push_back(quillet::test::TempFolder::Read(e.path().string()));
        std::sort(contents.begin(), contents.end());
        return contents;
    }
};

TEST_F(VersionHistoryTest, AFileEditedThreeTimesAndDeletedIsListedAndRestoredOnAnotherPc) {
    StartServer();
    Put(a.root, "docs/plan.txt", "version one", kT1);
    Put(a.root, "stays.txt", "so that the folder is never empty", kT1);
    SyncOk(a);
    SyncOk(b);  // B holds the first version
    Put(a.root, "docs/plan.txt", "version two, longer", kT1 + 60);
    SyncOk(a);
    Put(a.root, "docs/plan.txt", "version three", kT1 + 120);
    SyncOk(a);
    fs::remove(fs::path(a.root) / "docs/plan.txt");
    SyncOk(a);
    SyncOk(b);  // B's deletion keeps its first version in its own trash

    // Every version once, newest first, though the first lies in both trashes.
    const RunResult history = Client(b, {"--history", b.root + "/docs/plan.txt"});
    ASSERT_EQ(history.exitCode, 0) << history.output;
    EXPECT_EQ(ListedDigests(history.output),
              (std::vector<std::string>{Md5Of("version three"), Md5Of("version two, longer"), Md5Of("version one")}))
        << history.output;
    EXPECT_NE(history.output.find("this PC, server"), std::string::npos) << history.output;

    const RunResult deleted = Client(b, {"--deleted", b.root});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.output;
    EXPECT_NE(deleted.output.find("docs/plan.txt  3 versions"), std::string::npos) << deleted.output;

    // The second version, which only the server's trash holds, comes back on B and reaches A.
    const RunResult restored = Client(b, {"--restore", b.root + "/docs/plan.txt", "--version", "2"});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(quillet::test::TempFolder::Read(b.root + "/docs/plan.txt"), "version two, longer");
    SyncOk(b);
    SyncOk(a);
    EXPECT_EQ(quillet::test::TempFolder::Read(a.root + "/docs/plan.txt"), "version two, longer");
    EXPECT_EQ(quillet::test::TempFolder::Read(ServerRoot() + "/docs/plan.txt"), "version two, longer");

    const RunResult noSuch = Client(b, {"--restore", b.root + "/docs/plan.txt", "--version", "9"});
    EXPECT_EQ(noSuch.exitCode, 1) << noSuch.output;
}

TEST_F(VersionHistoryTest, ADeletedFolderIsRestoredWithEveryFileBelowIt) {
    StartServer();
    Put(a.root, "docs/a.txt", "first file", kT1);
    Put(a.root, "docs/sub/b.txt", "second file", kT1);
    Put(a.root, "other.txt", "stays", kT1);
    SyncOk(a);
    SyncOk(b);
    fs::remove_all(fs::path(a.root) / "docs");
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"other.txt", {"stays", kT1}}});

    const RunResult listed = Client(b, {"--deleted", b.root + "/docs"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("docs/a.txt"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("docs/sub/b.txt"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find("other.txt"), std::string::npos) << listed.output;

    const RunResult restored = Client(b, {"--restore", b.root + "/docs"});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    SyncOk(b);
    SyncOk(a);
    const Tree ta = ReadTree(a.root), tb = ReadTree(b.root);
    EXPECT_EQ(ta, tb) << Describe(ta) << Describe(tb);
    ASSERT_EQ(ta.count("docs/a.txt"), 1u) << Describe(ta);
    EXPECT_EQ(ta.at("docs/a.txt").bytes, "first file");
    ASSERT_EQ(ta.count("docs/sub/b.txt"), 1u) << Describe(ta);
    EXPECT_EQ(ta.at("docs/sub/b.txt").bytes, "second file");
    // Nothing deleted is left to list.
    const RunResult after = Client(b, {"--deleted", b.root + "/docs"});
    EXPECT_EQ(after.output.find("docs/a.txt"), std::string::npos) << after.output;
}

TEST_F(VersionHistoryTest, ARestoreOverTheCurrentFileKeepsItInTheTrash) {
    StartServer();
    Put(a.root, "doc.txt", "the old text", kT1);
    SyncOk(a);
    Put(a.root, "doc.txt", "the current text", kT1 + 60);
    SyncOk(a);
    EXPECT_TRUE(TrashContents(a).empty());  // A's own edit replaced nothing of a sync's

    const RunResult restored = Client(a, {"--restore", a.root + "/doc.txt"});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_NE(restored.output.find("kept in the trash"), std::string::npos) << restored.output;
    EXPECT_EQ(quillet::test::TempFolder::Read(a.root + "/doc.txt"), "the old text");
    EXPECT_EQ(TrashContents(a), (std::vector<std::string>{"the current text"}));

    // Under another name the file that stands is left alone.
    const RunResult copied = Client(a, {"--restore", a.root + "/doc.txt", "--version", "1", "--as", a.root + "/copy.txt"});
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    EXPECT_EQ(quillet::test::TempFolder::Read(a.root + "/copy.txt"), "the current text");
    SyncOk(a);
    SyncOk(b);
    const Tree tb = ReadTree(b.root);
    ASSERT_EQ(tb.size(), 2u) << Describe(tb);
    EXPECT_EQ(tb.at("doc.txt").bytes, "the old text");
    EXPECT_EQ(tb.at("copy.txt").bytes, "the current text");
}

TEST_F(VersionHistoryTest, PathsOutsideTheProjectFoldersAreRefused) {
    StartServer();
    Put(a.root, "doc.txt", "one", kT1);
    SyncOk(a);
    Put(a.root, "doc.txt", "two", kT1 + 60);
    SyncOk(a);
    const std::string outside = work / "elsewhere";
    fs::create_directories(outside);
    fs::create_symlink(outside, fs::path(a.root) / "link");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {{"--history", outside + "/doc.txt"}, 2},
        {{"--history", a.root + "/../elsewhere/doc.txt"}, 2},
        {{"--restore", a.root + "/doc.txt", "--as", outside + "/doc.txt"}, 2},
        {{"--restore", a.root + "/doc.txt", "--as", a.root + "/link/doc.txt"}, 1},
        {{"--deleted", outside}, 2},
    };
    for (const Case& c : cases) {
        const RunResult r = Client(a, c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.back() << "\n" << r.output;
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(quillet::test::TempFolder::Read(a.root + "/doc.txt"), "two");
}

}  // namespace
}  // namespace quillet::integration
