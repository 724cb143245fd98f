// The client's trash over real processes: what a sync deletes or replaces is found there, and a
// day folder goes once it is older than TrashDays.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class LocalTrashTest : public SyncFixture {
protected:
    std::vector<std::string> Days(const ClientSide& side) const {
        std::vector<std::string> days;
        const fs::path trash = fs::path(side.base) / "Trash" / kProject;
        if (fs::exists(trash))
            for (const auto& entry : fs::directory_iterator(trash)) days.push_back(entry.path().filename().string());
        return days;
    }
};

TEST_F(LocalTrashTest, ADeletedAndAReplacedFileAreFoundInTheTrashUntilTheirDaysAreOver) {
    StartServer();
    Put(a.root, "sub/gone.txt", "deleted on A", kT1);
    Put(a.root, "doc.txt", "old version", kT1);
    Put(a.root, "stays.txt", "unchanged", kT1);
    SyncOk(a);
    SyncOk(b);
    fs::remove(fs::path(a.root) / "sub/gone.txt");
    Put(a.root, "doc.txt", "new version", kT1 + 60);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"doc.txt", {"new version", kT1 + 60}}, {"stays.txt", {"unchanged", kT1}}});

    const std::vector<std::string> days = Days(b);
    ASSERT_EQ(days.size(), 1u);
    const Tree kept = ReadTree(b.base + "/Trash/" + kProject + "/" + days[0]);
    EXPECT_EQ(kept, (Tree{{"doc.txt", {"old version", kT1}}, {"sub/gone.txt", {"deleted on A", kT1}}}))
        << Describe(kept);

    // The day of the trash as if 31 days had passed: the next session purges it.
    fs::rename(b.base + "/Trash/" + kProject + "/" + days[0], b.base + "/Trash/" + kProject + "/2000-01-01");
    Put(a.root, "another.txt", "so that B has a session with work", kT1);
    SyncOk(a);
    SyncOk(b);
    EXPECT_TRUE(Days(b).empty());
}

}  // namespace
}  // namespace quillet::integration
