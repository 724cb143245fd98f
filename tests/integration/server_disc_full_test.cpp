// A server whose disc is full (its reserve is larger than any disc has free, so it refuses every
// upload for lack of space): the cycle that could not send its files has failed, on every route
// a file can take, and the client says whose disc is full.

#include "tests/integration/sync_fixture.h"

#include <regex>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;
constexpr std::int64_t kFullDiscReserve = 90000000LL * 1024 * 1024;  // 90 TiB

struct Route {
    const char* name;
    bool serverFeatures;  // with them small files travel in batches, without them one by one
    std::size_t fileSize;  // above 32 KiB a file of the plain protocol goes over a transfer slot
};

class ServerDiscFullTest : public SyncFixture, public ::testing::WithParamInterface<Route> {
protected:
    storage::ServerConfig ServerSettings() override {
        storage::ServerConfig c = SyncFixture::ServerSettings();
        c.diskReserveBytes = kFullDiscReserve;
        return c;
    }
};

TEST_P(ServerDiscFullTest, UploadsRefusedForDiscSpaceFailTheCycleAndNameTheServersDisc) {
    serverPeerFeatures = GetParam().serverFeatures;
    StartServer();
    for (int i = 0; i < 3; ++i) Put(a.root, "f" + std::to_string(i) + ".bin", std::string(GetParam().fileSize, 'x'), kT1);

    const RunResult r = RunOnce(a);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("the server's disc is full"), std::string::npos) << r.output;
    EXPECT_TRUE(ReadTree(ServerRoot()).empty()) << Describe(ReadTree(ServerRoot()));

    const RunResult status = Status(a);
    EXPECT_EQ(status.exitCode, 1) << status.output;
    EXPECT_TRUE(std::regex_search(status.output, std::regex(": error: .*the server's disc is full")))
        << status.output;
    EXPECT_TRUE(std::regex_search(status.output, std::regex("\n  last cycle [-0-9: ]+: failed, 0 sent, 0 received, ")))
        << status.output;
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, ServerDiscFullTest,
                         ::testing::Values(Route{"Batched", true, 100}, Route{"OneByOne", false, 100},
                                           Route{"OnATransferSlot", false, 40000}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quillet::integration
