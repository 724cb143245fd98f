#include "services/storage/file_store.h"

#include "platform/file_system.h"
#include "platform/mutex.h"
#include "shared/md5.h"
#include "shared/zip_util.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet::storage {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

class FileStoreTest : public ::testing::Test {
protected:
    FileStoreTest() : paths{data.Path()} {}

    std::string Target() const { return paths.ProjectRoot("P") + "/doc.txt"; }
    void Stand(const std::string& content) const {
        std::filesystem::create_directories(paths.ProjectRoot("P"));
        std::ofstream(Target(), std::ios::binary) << content;
    }
    // The contents of every file in the project's trash.
    std::vector<std::string> TrashContents() const {
        std::vector<std::string> out;
        std::error_code e;
        for (const auto& f : std::filesystem::recursive_directory_iterator(paths.Trash("P"), e))
            if (f.is_regular_file()) out.push_back(test::TempFolder::Read(f.path().string()));
        return out;
    }
    StoreResult Store(const std::string& content, const StoreSeam& seam = {}) {
        const std::vector<std::uint8_t> bytes(content.begin(), content.end());
        EXPECT_TRUE(CZipUtil::PackBytes("transfer.dat", bytes, packed));
        CMD5 md5;
        const UploadedFile upload{{}, packed, static_cast<std::int64_t>(bytes.size()),
                                  md5.HashBytes(bytes.data(), bytes.size()), kWindowsTime};
        return StoreUpload(paths, "P", "doc.txt", Target(), upload, placement, seam);
    }

    test::TempFolder data;
    DataPaths paths;
    platform::Mutex placement;
    std::vector<std::uint8_t> packed;
};

// A kill between the two steps of a replacement is the store stopping at the seam: the project
// must still hold a whole version under the name, and the trash the old one.
TEST_F(FileStoreTest, AStoreCutShortAfterTheTrashStepLeavesTheOldVersionInPlace) {
    Stand("old version");
    std::vector<StorePoint> reached;
    EXPECT_EQ(Store("new version", [&](StorePoint p) {
                  reached.push_back(p);
                  return false;
              }),
              StoreResult::Failed);
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(test::TempFolder::Read(Target()), "old version");
    EXPECT_EQ(TrashContents(), std::vector<std::string>{"old version"});
}

TEST_F(FileStoreTest, AReplacementPutsTheNewVersionInPlaceAndKeepsTheOldInTheTrash) {
    Stand("old version");
    ASSERT_EQ(Store("new version"), StoreResult::Stored);
    EXPECT_EQ(test::TempFolder::Read(Target()), "new version");
    EXPECT_EQ(TrashContents(), std::vector<std::string>{"old version"});
    // The trash holds its own name for the old version: replacing again keeps both.
    ASSERT_EQ(Store("third version"), StoreResult::Stored);
    EXPECT_EQ(TrashContents().size(), 2u);
    EXPECT_EQ(test::TempFolder::Read(Target()), "third version");
}

}  // namespace
}  // namespace quillet::storage
