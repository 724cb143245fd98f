// The client's merge of a folder delta with the list it holds, against deltas that the server's
// list cache writes: the merged list is, byte for byte, the whole list the server would have
// sent; a delta that does not fit the list held is refused and leaves that list as it was.

#include "client/sync/server_list_merge.h"
#include "platform/file_system.h"
#include "scan/scan_list.h"
#include "services/storage/project_list_cache.h"
#include "tests/scan/same_list.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace quillet::sync {
namespace {

namespace fs = std::filesystem;
using quillet::test::TempFolder;

class ServerListMergeTest : public ::testing::Test {
protected:
    ServerListMergeTest() {
        user.name = "anna";
        user.noWrite = {"Locked"};
        Put("top.txt", "top", 1);
        Put("A/a.txt", "a", 2);
        Put("A/B/b.txt", "b", 3);
        Put("Locked/l.txt", "l", 4);
        Put("Old/o.txt", "o", 5);
    }
    void Put(const std::string& relative, const std::string& bytes, std::int64_t second) {
        const fs::path p = fs::path(root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        ASSERT_TRUE(platform::SetModifiedTime(p.string(), (1700000000LL + second) * 1000000000LL));
    }
    // The server's list, asked for as a client with folder deltas asks: against the list with
    // baseKey (empty: none; unknown: the whole list).
    std::string Ask(const std::string& name, const std::string& baseKey) {
        const std::string path = temp / name;
        EXPECT_TRUE(cache.WriteList("Office", root, user, path, {true, baseKey}, nullptr));
        return path;
    }
    static std::string KeyOf(const std::string& path) { return scan::ScanList::Load(path).list->ListKey(); }

    TempFolder temp;
    std::string root = temp / "project";
    storage::UserRecord user;
    storage::ProjectListCache cache;
};

TEST_F(ServerListMergeTest, TheMergedListIsTheWholeListForEveryKindOfChange) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"nothing changed", [] {}},
        {"a file added", [&] { Put("A/new.txt", "new", 6); }},
        {"a file changed", [&] { Put("A/B/b.txt", "b2", 7); }},
        {"a file deleted", [&] { fs::remove(root + "/top.txt"); }},
        {"a folder added", [&] { Put("Fresh/Sub/f.txt", "f", 8); }},
        {"a folder removed", [&] { fs::remove_all(root + "/Old"); }},
        {"every file gone", [&] { fs::remove_all(root); fs::create_directories(root); }},
        {"files again", [&] { Put("back.txt", "back", 9); }},
    };
    std::string held = Ask("held.xml", "");
    ASSERT_FALSE(KeyOf(held).empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::string delta = Ask("delta.xml", KeyOf(held));
        const std::string whole = Ask("whole.xml", std::string(32, 'f'));
        ASSERT_FALSE(scan::ScanList::Load(whole).list->IsDelta());
        // The list held is replaced by the merge, or by a list that came whole (no folder of it
        // is one the client held), as the session does it.
        const bool isDelta = scan::ScanList::Load(delta).list->IsDelta();
        const MergeOutcome outcome = MergeServerList(delta, held, held);
        const MergeResult result = outcome.result;
        EXPECT_EQ(result, isDelta ? MergeResult::Merged : MergeResult::Whole);
        if (result == MergeResult::Whole) {
            ASSERT_TRUE(platform::CopyFile(delta, held, platform::IfTargetExists::Replace));
        }
        EXPECT_EQ(TempFolder::Read(held), TempFolder::Read(whole));
        // The list handed back is the one the session compares against: the file read back.
        ASSERT_TRUE(outcome.list);
        scan::test::ExpectSameList(*outcome.list, *scan::ScanList::Load(held).list);
        EXPECT_EQ(ListKeyOf(held), KeyOf(whole));
    }
}

TEST_F(ServerListMergeTest, ADeltaThatDoesNotFitTheListHeldIsRefusedAndChangesNothing) {
    if (quillet::test::UnderWine()) GTEST_SKIP() << "the server's list cache learns of changes through the change watch, which wine falls short of";
    const std::string held = Ask("held.xml", "");
    Put("A/a.txt", "a2", 10);
    const std::string delta = Ask("delta.xml", KeyOf(held));
    ASSERT_TRUE(scan::ScanList::Load(delta).list->IsDelta());
    const std::string deltaText = TempFolder::Read(delta);
    const std::string heldText = TempFolder::Read(held);
    const std::string out = temp / "out.xml";
    std::ofstream(out) << "untouched";

    const auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string otherHeld = temp / "other.xml";
    const std::string badDelta = temp / "bad.xml";
    const struct {
        const char* what;
        std::string deltaText;
        std::string heldText;  // empty: no list held
        MergeResult want;
    } cases[] = {
        {"no list held", deltaText, "", MergeResult::BaseMissing},
        {"the list held lacks a folder", deltaText, replaced(heldText, "<Foldername>RootFolder</Foldername>", "<Foldername>Elsewhere</Foldername>"),
         MergeResult::Inconsistent},
        {"a total that the folders do not make", replaced(deltaText, "<TotalHash>", "<TotalHash>0"), heldText,
         MergeResult::Inconsistent},
        {"a folder of the delta left out", replaced(deltaText, "<Foldername>Locked</Foldername>", "<Foldername></Foldername>"),
         heldText, MergeResult::Inconsistent},
        {"files beside FilesAsBefore",
         replaced(deltaText, "<FilesAsBefore>true</FilesAsBefore>",
                  "<FilesAsBefore>true</FilesAsBefore><File1><Filename>x</Filename><TimeLow>1</TimeLow>"
                  "<TimeHigh>1</TimeHigh><Size>1</Size></File1>"),
         heldText, MergeResult::Inconsistent},
        {"a delta that is no list", "<Scanresult>", heldText, MergeResult::DeltaUnreadable},
        {"a whole list", TempFolder::Read(Ask("whole.xml", std::string(32, 'f'))), heldText, MergeResult::Whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(badDelta, std::ios::binary | std::ios::trunc) << c.deltaText;
        if (!c.heldText.empty()) std::ofstream(otherHeld, std::ios::binary | std::ios::trunc) << c.heldText;
        const MergeOutcome refused = MergeServerList(badDelta, c.heldText.empty() ? "" : otherHeld, out);
        EXPECT_EQ(refused.result, c.want);
        EXPECT_EQ(refused.list.has_value(), c.want == MergeResult::Whole);
        EXPECT_EQ(TempFolder::Read(out), "untouched");
    }
    const MergeOutcome merged = MergeServerList(delta, held, out);
    EXPECT_EQ(merged.result, MergeResult::Merged);
    EXPECT_EQ(merged.sentFolders, 1u);  // A alone
    EXPECT_EQ(merged.folders, scan::ScanList::Load(out).list->Folders().size());
}

}  // namespace
}  // namespace quillet::sync
