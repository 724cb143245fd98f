// The batch sender's window: full at its frame count for small frames and at its byte count for
// large ones, opened by acknowledgements, broken by one that goes back or beyond what was sent.

#include "protocol/batch_window.h"

#include <gtest/gtest.h>

namespace quillet::protocol::batch {
namespace {

TEST(BatchWindowTest, FillsByFramesOrByBytesWhicheverComesFirst) {
    struct Case {
        const char* label;
        std::size_t frameBytes;
        std::uint32_t framesToFill;
    } cases[] = {
        {"small frames", 100, kWindowFrames},
        {"full chunks", 128 * 1024, static_cast<std::uint32_t>(kWindowBytes / (128 * 1024))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SendWindow window;
        for (std::uint32_t i = 0; i < c.framesToFill; ++i) {
            ASSERT_FALSE(window.Full()) << "after " << i;
            window.Sent(c.frameBytes);
        }
        EXPECT_TRUE(window.Full());
        ASSERT_TRUE(window.Acknowledged(1));
        EXPECT_FALSE(window.Full());
        ASSERT_TRUE(window.Acknowledged(c.framesToFill));
        EXPECT_TRUE(window.Empty());
    }
}

TEST(BatchWindowTest, AnAcknowledgementThatGoesBackOrBeyondBreaksTheBatch) {
    SendWindow window;
    for (int i = 0; i < 3; ++i) window.Sent(10);
    EXPECT_FALSE(window.Acknowledged(4));
    ASSERT_TRUE(window.Acknowledged(2));
    EXPECT_TRUE(window.Acknowledged(2));  // the same total again changes nothing
    EXPECT_FALSE(window.Acknowledged(1));
    ASSERT_TRUE(window.Acknowledged(3));
    EXPECT_TRUE(window.Empty());
}

}  // namespace
}  // namespace quillet::protocol::batch
