// The server's list cache on a real folder tree: after every kind of change, made behind the
// server's back, the cached list is the one a walk of the whole tree gives; and the folder delta
// a client asks for leaves out exactly the folders it holds already.

#include "platform/file_system.h"
#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "services/storage/project_paths.h"
#include "services/storage/project_list_cache.h"
#include "services/storage/project_listing.h"
#include "services/storage/server_list.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quillet::storage {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSecond = 1000000000LL;
constexpr std::int64_t kT = 1700000000LL;

class ProjectListCacheTest : public ::testing::Test {
protected:
    ProjectListCacheTest() {
        fs::create_directories(root);
        user.name = "bob";
        user.noWrite = {"Locked"};
    }
    void Put(const std::string& relative, const std::string& bytes, std::int64_t second) {
        const fs::path p = fs::path(root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        ASSERT_TRUE(platform::SetModifiedTime(p.string(), (kT + second) * kSecond));
    }
    // What the cache serves, and what a walk of the tree gives, as documents.
    std::string Served(const ProjectListCache::Request& request = {}) {
        const std::string path = temp / "served.xml";
        EXPECT_TRUE(cache.WriteList("Office", root, user, path, request, nullptr));
        return quillet::test::TempFolder::Read(path);
    }
    // The scan library's own walk into a server list document, as the server wrote lists before
    // it kept them in memory; and the server's walk without the cache.
    std::string Walked(scan::ScanRule rule = scan::ScanRule::Plain) {
        scan::ScanRequest request;
        request.rootFolder = root;
        request.filter = scan::ScanFilter(rule);
        request.projectName = "Office";
        request.userName = user.name;
        request.kind = scan::ListKind::ServerList;
        request.folderWritable = [this](std::string_view folder) { return MayWrite(user, std::string(folder)); };
        const std::string path = temp / "walked.xml";
        EXPECT_EQ(scan::WriteScanDocument(request, path).status, scan::ScanStatus::Complete);
        const std::string walked = quillet::test::TempFolder::Read(path);
        EXPECT_TRUE(WriteServerList(root, "Office", user, path, rule, nullptr));
        EXPECT_EQ(quillet::test::TempFolder::Read(path), walked);
        return walked;
    }
    static scan::ScanList Parsed(const std::string& text) {
        auto read = scan::ScanList::Parse(text);
        EXPECT_TRUE(read.list.has_value());
        return read.list ? std::move(*read.list) : std::move(*scan::ScanList::Parse("<Scanresult><TotalHash>x</TotalHash></Scanresult>").list);
    }

    quillet::test::TempFolder temp;
    std::string root = temp / "project";
    UserRecord user;
    ProjectListCache cache;
};

TEST_F(ProjectListCacheTest, AfterEveryKindOfChangeTheCachedListIsTheWalkedOne) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the cache learns of changes through the change watch, which wine falls short of";
    Put("top.txt", "top", 1);
    Put("A/a.txt", "a", 2);
    Put("A/B/b.txt", "b", 3);
    Put("Locked/l.txt", "l", 4);
    Put("Gone/g.txt", "g", 5);
    Put("Moving/m.txt", "m", 6);
    // A change that single folders cannot tell is walked; every other one is read folder by
    // folder.
    constexpr bool kWalk = true;
    const struct {
        const char* what;
        std::function<void()> change;
        bool walks = false;
    } cases[] = {
        {"nothing changed", [] {}},
        // Written outside the project, then renamed into place.
        {"a file stored as the server stores one", [&] {
             const std::string temporary = temp / "upload.tmp";
             std::ofstream(temporary) << "stored";
             ASSERT_TRUE(platform::SetModifiedTime(temporary, (kT + 14) * kSecond));
             fs::rename(temporary, root + "/A/stored.txt");
         }},
        {"a file put into the trash as the server deletes one", [&] {
             fs::create_directories(temp / "trash");
             fs::rename(root + "/A/stored.txt", temp / "trash/stored.txt");
         }},
        {"a file added in the root", [&] { Put("new.txt", "new", 7); }},
        {"a file added deep down", [&] { Put("A/B/deep.txt", "deep", 8); }},
        {"a file's time changed", [&] { ASSERT_TRUE(platform::SetModifiedTime(root + "/A/a.txt", (kT + 20) * kSecond)); }},
        {"a file's size changed at the same time", [&] { Put("A/a.txt", "longer a", 20); }},
        {"a file removed", [&] { fs::remove(root + "/top.txt"); }},
        {"a file renamed", [&] { fs::rename(root + "/A/B/b.txt", root + "/A/B/renamed.txt"); }},
        {"a file moved to another folder", [&] { fs::rename(root + "/new.txt", root + "/A/moved.txt"); }},
        {"hidden and lock files added", [&] { Put("A/.hidden", "h", 9); Put("A/~lock.txt", "l", 9); }},
        {"empty files added", [&] { Put("A/empty.txt", "", 15); Put("top-empty", "", 15); }},
        {"a folder made with only an empty and a dot file", [&] { Put("D/.keep", "", 16); Put("D/.rc", "r", 16); }},
        {"the client's own root files added", [&] { Put(".directory", "d", 17); Put(".quillet-folder.svg", "s", 17); }},
        {"a file truncated to zero", [&] { Put("A/a.txt", "", 21); }},
        {"the folder of only dot files gets a plain one", [&] { Put("D/plain.txt", "p", 18); }},
        {"the dot files removed", [&] { fs::remove(root + "/D/.keep"); fs::remove(root + "/D/.rc"); }},
        {"folders made with files at once", [&] { Put("N1/N2/N3/n.txt", "n", 10); Put("N1/n1.txt", "n1", 11); }},
        {"an empty folder made", [&] { fs::create_directories(root + "/Empty/Below"); }},
        {"a file in a folder made empty before", [&] { Put("Empty/Below/late.txt", "late", 12); }},
        {"a folder removed with its files", [&] { fs::remove_all(root + "/Gone"); }},
        {"a folder removed with folders below it", [&] { fs::remove_all(root + "/N1"); }},
        {"a folder renamed", [&] { fs::rename(root + "/Moving", root + "/Moved"); }, kWalk},
        {"a file in the renamed folder", [&] { Put("Moved/after.txt", "after", 13); }},
        {"a folder moved in from outside", [&] {
             const std::string outside = temp / "outside";
             fs::create_directories(outside + "/In/Deeper");
             std::ofstream(outside + "/In/Deeper/x.txt") << "x";
             fs::rename(outside + "/In", root + "/In");
         }, kWalk},
        {"the root's own files all removed", [&] { fs::remove(root + "/A/a.txt"); fs::remove(root + "/A/moved.txt"); }},
    };
    EXPECT_EQ(Served(), Walked());
    EXPECT_EQ(cache.Walks(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t walksBefore = cache.Walks();
        c.change();
        // One listing serves both rules' forms.
        for (const scan::ScanRule rule : {scan::ScanRule::Plain, scan::ScanRule::EmptyAndDotFiles}) {
            SCOPED_TRACE(rule == scan::ScanRule::Plain ? "plain rule" : "empty and dot files");
            const std::string walked = Walked(rule);
            ProjectListCache::Request request;
            request.rule = rule;
            EXPECT_EQ(Served(request), walked);
            EXPECT_EQ(cache.TotalHash("Office", root, nullptr, rule), Parsed(walked).TotalHash());
        }
        EXPECT_EQ(cache.Walks(), walksBefore + (c.walks ? 1 : 0));
    }
}

// Many folders, each changed by itself, between two uses (what an upload session leaves for the
// list at its end): read folder by folder, the list, its hashes and its key are what a walk of the
// whole tree gives under either rule.
TEST_F(ProjectListCacheTest, ManyFoldersChangedBetweenTwoUsesGiveTheWalkedList) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the cache learns of changes through the change watch, which wine falls short of";
    constexpr int kFolders = 24;
    auto folder = [](int i) { return "F" + std::to_string(i / 6) + "/S" + std::to_string(i); };
    for (int i = 0; i < kFolders; ++i) Put(folder(i) + "/f.txt", "f", i);
    Put("top.txt", "top", 1);
    ASSERT_TRUE(cache.TotalHash("Office", root, nullptr, scan::ScanRule::Plain));
    // Each round changes every folder in one of these ways, turn about, so that a folder's kind of
    // change moves on from round to round.
    const std::function<void(const std::string&, int)> changes[] = {
        [&](const std::string& f, int t) { Put(f + "/f.txt", "f", 100 + t); },
        [&](const std::string& f, int t) { Put(f + "/added " + std::to_string(t) + ".txt", "added", t); },
        [&](const std::string& f, int t) { Put(f + "/.dot" + std::to_string(t), "d", t); },
        [&](const std::string& f, int t) { Put(f + "/empty" + std::to_string(t), "", t); },
        [&](const std::string& f, int) {
            for (const auto& e : fs::directory_iterator(root + "/" + f))
                if (e.path().filename() != "f.txt") fs::remove(e.path());
        },
        [&](const std::string& f, int t) { Put(f + "/f.txt", "longer f", 100 + t); },
    };
    constexpr std::size_t kKinds = std::size(changes);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int i = 0; i < kFolders; ++i)
            changes[static_cast<std::size_t>(i + round) % kKinds](folder(i), round * kFolders + i);
        Put("top.txt", "top", 200 + round);
        for (const scan::ScanRule rule : {scan::ScanRule::Plain, scan::ScanRule::EmptyAndDotFiles}) {
            SCOPED_TRACE(rule == scan::ScanRule::Plain ? "plain rule" : "empty and dot files");
            const std::string walked = Walked(rule);
            EXPECT_EQ(cache.TotalHash("Office", root, nullptr, rule), Parsed(walked).TotalHash());
            ProjectListCache::Request request;
            request.rule = rule;
            EXPECT_EQ(Served(request), walked);
            // The key as well: that of a listing made by a walk.
            request.deltas = true;
            ProjectListCache fresh;
            const std::string path = temp / "fresh.xml";
            ASSERT_TRUE(fresh.WriteList("Office", root, user, path, request, nullptr));
            const std::string keyed = Served(request);
            EXPECT_EQ(keyed, quillet::test::TempFolder::Read(path));
            EXPECT_FALSE(Parsed(keyed).ListKey().empty());
        }
    }
    EXPECT_EQ(cache.Walks(), 1u);  // every change was read folder by folder
}

TEST_F(ProjectListCacheTest, ASilentLoginTakesTheLastHashAndAFullLoginTheCurrentOne) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the cache learns of changes through the change watch, which wine falls short of";
    Put("a.txt", "a", 1);
    const auto before = cache.TotalHash("Office", root, nullptr, scan::ScanRule::Plain);
    ASSERT_TRUE(before);
    Put("b.txt", "b", 2);
    EXPECT_EQ(cache.TotalHash("Office", root, nullptr, scan::ScanRule::Plain, ProjectListCache::Age::MayBeStale), before);
    EXPECT_EQ(cache.Walks(), 1u);
    const auto after = cache.TotalHash("Office", root, nullptr, scan::ScanRule::Plain);
    ASSERT_TRUE(after);
    EXPECT_NE(*after, *before);
    EXPECT_EQ(*after, Parsed(Walked()).TotalHash());
    EXPECT_EQ(cache.Walks(), 1u);
}

TEST_F(ProjectListCacheTest, ADeltaLeavesOutTheFoldersTheClientHoldsAndNothingElse) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the cache learns of changes through the change watch, which wine falls short of";
    Put("top.txt", "top", 1);
    Put("Same/s.txt", "s", 2);
    Put("Changed/c.txt", "c", 3);
    Put("Removed/r.txt", "r", 4);
    Put("Locked/l.txt", "l", 5);
    ProjectListCache::Request request;
    request.deltas = true;
    const scan::ScanList first = Parsed(Served(request));
    ASSERT_FALSE(first.ListKey().empty());
    EXPECT_FALSE(first.IsDelta());  // asked against no list: the whole list, with its key

    Put("Changed/c.txt", "c", 30);
    Put("New/n.txt", "n", 6);
    fs::remove_all(root + "/Removed");
    Put("Locked/l.txt", "ll", 5);  // the same time, another size: not the same content
    request.baseKey = first.ListKey();
    const std::string deltaText = Served(request);
    const scan::ScanList delta = Parsed(deltaText);
    const scan::ScanList whole = Parsed(Walked());
    EXPECT_TRUE(delta.IsDelta());
    EXPECT_EQ(delta.TotalHash(), whole.TotalHash());
    EXPECT_NE(delta.ListKey(), first.ListKey());
    ASSERT_EQ(delta.Folders().size(), whole.Folders().size());
    for (std::size_t i = 0; i < whole.Folders().size(); ++i) {
        const scan::ListFolder& d = delta.Folders()[i];
        const scan::ListFolder& w = whole.Folders()[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(d.name, w.name);
        EXPECT_EQ(d.hash, w.hash);
        EXPECT_EQ(d.writable, w.writable);
        const bool held = w.name == "RootFolder" || w.name == "Same";
        EXPECT_EQ(d.filesAsBefore, held);
        EXPECT_EQ(d.fileCount, held ? 0u : w.fileCount);
    }
    EXPECT_EQ(delta.FindFolder("Removed"), nullptr);
    EXPECT_FALSE(delta.IsFolderWritable("Locked"));

    // A key the server does not know brings the whole list.
    request.baseKey = std::string(32, '0');
    const scan::ScanList unknown = Parsed(Served(request));
    EXPECT_FALSE(unknown.IsDelta());
    EXPECT_EQ(unknown.FileCount(), whole.FileCount());
    // A client that does not ask for deltas gets the plain list, without a key.
    EXPECT_EQ(Served(), Walked());
    EXPECT_TRUE(Parsed(Served()).ListKey().empty());
}

}  // namespace
}  // namespace quillet::storage
