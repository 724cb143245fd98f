#include "client/sync/sync_record.h"

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quillet::sync {
namespace {

constexpr std::int64_t kSecond = 1000000000;

SyncedState StateAt(std::int64_t size, std::int64_t modifiedNanos, std::int64_t recordedAt = 1700000100) {
    SyncedState s;
    s.local = scan::FileStamp{size, modifiedNanos, modifiedNanos + 7, 4242};
    s.serverTime = 133444736000000000ULL;
    s.serverSize = size;
    s.recordedAt = recordedAt;
    return s;
}

TEST(SyncRecordTest, EntriesWithAnyNameReadBackAsTheyWereWritten) {
    test::TempFolder dir;
    const std::string path = dir.Path() + "/SyncRecord_1_P.txt";
    const std::string pending = path + ".pending";
    SyncRecord record;
    const struct {
        const char* folder;
        const char* name;
    } names[] = {
        {"RootFolder", "plain.txt"}, {"A\\B", "tab\there.txt"}, {"Per%cent", "100%25.txt"},
        {"Lines", "two\nlines\r.txt"}, {"Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x82\xAC.txt"},
    };
    std::int64_t n = 1;
    for (const auto& entry : names) {
        record.Set(entry.folder, entry.name, StateAt(n, 1700000000 * kSecond + n));
        ++n;
    }
    record.Set("RootFolder", "gone.txt", StateAt(1, 1));
    record.Erase("RootFolder", "gone.txt");
    ASSERT_TRUE(record.Changed());
    ASSERT_TRUE(record.Save(path, pending));
    EXPECT_FALSE(record.Changed());

    const auto read = SyncRecord::Load(path, pending);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Size(), std::size(names));
    EXPECT_EQ(read->Find("RootFolder", "gone.txt"), nullptr);
    n = 1;
    for (const auto& entry : names) {
        SCOPED_TRACE(entry.name);
        const SyncedState* state = read->Find(entry.folder, entry.name);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(*state, StateAt(n, 1700000000 * kSecond + n));
        ++n;
    }
    EXPECT_EQ(read->Text(), record.Text());
}

// A pending note is appended before its upload; a kill while it is written leaves its line cut
// short, and the notes before it still count. Saving the record takes the notes away.
TEST(SyncRecordTest, PendingNotesSurviveACutOffLastLineAndGoWithTheNextSave) {
    test::TempFolder dir;
    const std::string path = dir.Path() + "/SyncRecord_1_P.txt";
    const std::string pending = path + ".pending";
    SyncRecord record;
    record.AddPending({"RootFolder", "a.txt", StateAt(3, 5 * kSecond)});
    ASSERT_TRUE(record.FlushPending(pending));
    record.AddPending({"Sub", "b.txt", StateAt(4, 6 * kSecond), true});
    ASSERT_TRUE(record.FlushPending(pending));
    std::ofstream(pending, std::ios::app) << "U\tSub\tc.txt\t5\t6";  // the kill

    auto read = SyncRecord::Load(path, pending);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->PendingTransfers().size(), 2u);
    EXPECT_EQ(read->PendingTransfers()[1].name, "b.txt");
    EXPECT_EQ(read->PendingTransfers()[1].state, StateAt(4, 6 * kSecond));
    EXPECT_FALSE(read->PendingTransfers()[0].download);
    EXPECT_TRUE(read->PendingTransfers()[1].download);

    read->ClearPending();
    ASSERT_TRUE(read->Save(path, pending));
    EXPECT_FALSE(platform::Exists(pending));
    const auto after = SyncRecord::Load(path, pending);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->PendingTransfers().empty());
}

// A damaged record is not used at all: half of it would read as "these files were deleted".
TEST(SyncRecordTest, ARecordThatDoesNotReadCleanlyIsRefusedWhole) {
    const std::string header = "QuilletSyncRecord 1\n";
    const std::string good = "RootFolder\ta.txt\t5\t1\t2\t3\t4\t5\t6\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"another header", "QuilletSyncRecord 2\n" + good},
        {"no header", good},
        {"a field missing", header + "RootFolder\ta.txt\t5\t1\t2\t3\t4\t5\n"},
        {"a field too many", header + "RootFolder\ta.txt\t5\t1\t2\t3\t4\t5\t6\t7\n"},
        {"a number that is not one", header + "RootFolder\ta.txt\t5x\t1\t2\t3\t4\t5\t6\n"},
        {"a negative size", header + "RootFolder\ta.txt\t-5\t1\t2\t3\t4\t5\t6\n"},
        {"a server size below -1", header + "RootFolder\ta.txt\t5\t1\t2\t3\t4\t5\t-2\n"},
        {"an unknown escape", header + "RootFolder\ta%41.txt\t5\t1\t2\t3\t4\t5\t6\n"},
        {"an empty name", header + "RootFolder\t\t5\t1\t2\t3\t4\t5\t6\n"},
        {"the last line cut short", header + good + "RootFolder\tb.txt\t5"},
        {"an inode out of range", header + "RootFolder\ta.txt\t5\t1\t2\t-3\t4\t5\t6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SyncRecord::Parse(c.text, {}));
    }
    const auto empty = SyncRecord::Parse("", {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Size(), 0u);
    ASSERT_TRUE(SyncRecord::Parse(header + good, {}));
}

TEST(SyncRecordTest, AFileWrittenInTheSecondOfItsLookIsNotYetSettled) {
    const struct {
        std::int64_t modifiedNanos;
        std::int64_t recordedAt;
        bool unsettled;
    } cases[] = {
        {1700000000 * kSecond + 999999999, 1700000000, true},
        {1700000000 * kSecond, 1700000000, true},
        {1700000000 * kSecond + 999999999, 1700000001, false},
        {1700000005 * kSecond, 1700000001, true},  // a time ahead of the look
        {-1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiedNanos);
        EXPECT_EQ(Unsettled(StateAt(1, c.modifiedNanos, c.recordedAt)), c.unsettled);
    }
}

}  // namespace
}  // namespace quillet::sync
