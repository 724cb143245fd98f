// A large file changed on one PC reaches the server and the other PC as the blocks that changed:
// real clients and a real server, both ways, the server's replaced version in its trash.

#include "tests/integration/sync_fixture.h"

#include <filesystem>
#include <random>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;
constexpr std::size_t kSize = 8 * 1024 * 1024 + 1000;

std::string Noise(std::size_t size) {
    std::mt19937_64 random(21);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

TEST_F(SyncFixture, ALargeChangedFileTravelsAsItsChangedBlocksBothWays) {
    StartServer();
    const std::string old = Noise(kSize);
    Put(a.root, "big/large.bin", old, kT1);
    SyncOk(a);
    SyncOk(b);
    std::string changed = old;
    for (std::size_t i = 0; i < 100; ++i) changed[kSize / 2 + i] ^= 0x5A;
    Put(a.root, "big/large.bin", changed, kT1 + 100);
    const std::string oneBlock = "(131072 of " + std::to_string(kSize) + " bytes)";
    const RunResult up = RunOnce(a);
    ASSERT_EQ(up.exitCode, 0) << up.output;
    EXPECT_NE(up.output.find(oneBlock), std::string::npos) << up.output;
    EXPECT_EQ(ReadTree(ServerRoot())["big/large.bin"].bytes, changed);
    const RunResult down = RunOnce(b);
    ASSERT_EQ(down.exitCode, 0) << down.output;
    EXPECT_NE(down.output.find(oneBlock), std::string::npos) << down.output;
    EXPECT_EQ(ReadTree(b.root)["big/large.bin"].bytes, changed);
    bool inTrash = false;
    std::error_code error;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work / "server/trash", error))
        inTrash = inTrash || (e.is_regular_file() && std::filesystem::file_size(e.path()) == kSize);
    EXPECT_TRUE(inTrash);
}

}  // namespace
}  // namespace quillet::integration
