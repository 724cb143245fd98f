// The sync engine's web-exchange transfers (RelayExchangeTransfers) on a relayed session.

#include "client/sync/relay_exchange_transfers.h"
#include "tests/integration/relay_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::integration::test {
namespace {

constexpr std::int64_t kTime = 133000000000000000LL;  // a Windows file time in 2022

class RelayExchangeTransfersTest : public RelayFixture {};

TEST_F(RelayExchangeTransfersTest, ADownloadReplacesTheLocalFileOnlyWhenItIsStillAsScanned) {
    StartAll();
    auto& route = Route();
    auto c = RelayedClient(route);
    ASSERT_TRUE(c->session.loggedIn.load());
    sync::RelayExchangeTransfers exchange(route);
    const std::string local = "changed since the scan";
    WriteFile(clientRoot / "doc.bin", local);
    const std::string onServer = RandomText(120000, 7);
    WriteFile(ServerRoot() + "/doc.bin", onServer);
    const auto size = static_cast<std::int64_t>(onServer.size());

    EXPECT_FALSE(exchange.Download(*c, "RootFolder", "doc.bin", size, kTime, [] { return false; }));
    EXPECT_EQ(ReadFile(clientRoot / "doc.bin"), local);

    EXPECT_TRUE(exchange.Download(*c, "RootFolder", "doc.bin", size, kTime, [] { return true; }));
    EXPECT_TRUE(ReadFile(clientRoot / "doc.bin") == onServer) << "content differs";
    EXPECT_TRUE(ExchangeFiles().empty());
}

TEST_F(RelayExchangeTransfersTest, AnUploadTheServerRefusesCountsAsHandledAndAFailedOneDoesNot) {
    StartAll(1);  // the exchange takes at most 1 MiB
    auto& route = Route();
    auto c = Client();
    c->route = &route;
    c->identity.projectName = storage::test::kProject;
    ASSERT_TRUE(Open(*c, "bob", "bobpw"));  // bob may not write Archive
    sync::RelayExchangeTransfers exchange(route);

    const std::string refused = RandomText(100000, 8);
    WriteFile(clientRoot / "Archive/r.bin", refused);
    EXPECT_TRUE(exchange.Upload(*c, "Archive", "r.bin", static_cast<std::int64_t>(refused.size()), kTime, {}));
    EXPECT_FALSE(std::filesystem::exists(ServerRoot() + "/Archive/r.bin"));

    const std::string tooLarge = RandomText(3 * 1024 * 1024, 9);
    WriteFile(clientRoot / "huge.bin", tooLarge);
    EXPECT_FALSE(exchange.Upload(*c, "RootFolder", "huge.bin", static_cast<std::int64_t>(tooLarge.size()), kTime, {}));
    EXPECT_FALSE(std::filesystem::exists(ServerRoot() + "/huge.bin"));
}

}  // namespace
}  // namespace quillet::integration::test
