// The news frame of a watch of changes: written and read back, and every body that is not one
// refused.

#include "protocol/push_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::protocol::push {
namespace {

TEST(PushFramesTest, NewsIsReadBackAndEveryOtherBodyRefused) {
    const ChangeNews news{0x0102030405060708ULL, kMostSpreadMs};
    const auto body = WriteChanged(news);
    const auto read = ReadChanged(body);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->changes, news.changes);
    EXPECT_EQ(read->spreadMs, news.spreadMs);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> body;
    };
    const auto spreadTooLong = WriteChanged({1, kMostSpreadMs + 1});
    const auto noChange = WriteChanged({0, 10});
    const std::vector<Case> refused = {
        {"empty", {}},
        {"short", std::vector<std::uint8_t>(body.begin(), body.end() - 1)},
        {"long", [&] {
             std::vector<std::uint8_t> b(body.begin(), body.end());
             b.push_back(0);
             return b;
         }()},
        {"no change", std::vector<std::uint8_t>(noChange.begin(), noChange.end())},
        {"spread too long", std::vector<std::uint8_t>(spreadTooLong.begin(), spreadTooLong.end())},
    };
    for (const Case& c : refused) EXPECT_FALSE(ReadChanged(c.body)) << c.what;
}

}  // namespace
}  // namespace quillet::protocol::push
