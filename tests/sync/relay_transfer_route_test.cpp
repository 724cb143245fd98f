// The web-exchange threshold of the routing, lowered as tests and benchmarks lower it.

#include "client/sync/sync_timing.h"
#include "client/sync/transfer_route.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

struct ThresholdCase {
    std::int64_t size;
    RelayUse relay;
    std::int64_t threshold;
    TransferRoute expected;
};

TEST(RelayTransferRouteTest, ALoweredExchangeThresholdRoutesFromThatSizeOnAndOnlyWithTheRelay) {
    const ThresholdCase cases[] = {
        {32767, RelayUse::Active, 1, TransferRoute::Inline},  // small files stay inline whatever the threshold
        {99999, RelayUse::Active, 100000, TransferRoute::Parallel},
        {100000, RelayUse::Active, 100000, TransferRoute::WebExchange},
        {100000, RelayUse::Off, 100000, TransferRoute::Parallel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " relay " << (c.relay == RelayUse::Active) << " threshold "
                                        << c.threshold);
        EXPECT_EQ(RouteTransfer(c.size, c.relay, 0, c.threshold), c.expected);
    }
}

TEST(RelayTransferRouteTest, TheRealClientsThresholdIs512MiB) {
    EXPECT_EQ(SyncTiming{}.smallestExchangeSize, 0x20000000);
}

}  // namespace
}  // namespace quillet::sync
