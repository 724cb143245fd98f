#include "services/storage/server_log.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::storage {
namespace {

TEST(ServerLogTest, AFullLogFileIsRotatedAndOnlyAFewOldOnesAreKept) {
    test::TempFolder folder;
    constexpr std::int64_t kCap = 2000;
    ServerLog log(folder.Path(), ServerLog::Echo::FileOnly, kCap);
    for (int i = 0; i < 500; ++i) log.Write(LogLevel::Warning, "unknown command code " + std::to_string(i));
    const auto files = log.Files();
    EXPECT_EQ(files.size(), static_cast<std::size_t>(ServerLog::kKeptRotations + 1));
    for (const auto& f : files) EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(f)), kCap) << f;
    // The newest lines are kept, the oldest are gone.
    std::string all;
    for (const auto& f : files) all += test::TempFolder::Read(f);
    EXPECT_NE(all.find("code 499\n"), std::string::npos);
    EXPECT_EQ(all.find("code 0\n"), std::string::npos);
}

}  // namespace
}  // namespace quillet::storage
