// First synchronisation of two clients through a real server, in both directions.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

TEST_F(SyncFixture, FilesOfTheFirstClientArriveAtTheSecondWithTheirTimes) {
    StartServer();
    Put(a.root, "readme.txt", "hello", kT1);
    Put(a.root, "docs/plan.txt", "the plan", kT1 + 10);
    Put(a.root, "docs/deep/inner.bin", std::string(5000, 'x'), kT1 + 20);
    SyncOk(a);
    SyncOk(b);
    ExpectSameTrees({{"readme.txt", {"hello", kT1}},
                     {"docs/plan.txt", {"the plan", kT1 + 10}},
                     {"docs/deep/inner.bin", {std::string(5000, 'x'), kT1 + 20}}});
}

}  // namespace
}  // namespace quillet::integration
