#include "protocol/reply_parsers.h"

#include "scripted_peer.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

using test::Bytes;
using test::ReplyFrame;

Bytes FileReadyData(std::uint8_t marker, std::uint8_t k, std::size_t nameBytes) {
    Bytes d = {marker};
    for (int i = 0; i < 32; ++i) d.push_back("0123456789abcdef"[i % 16]);
    d.push_back(k);
    for (std::size_t i = 0; i < nameBytes; ++i) d.push_back('n');
    return d;
}

TEST(ReplyParsersTest, FileReadyCases) {
    struct Case {
        const char* name;
        Bytes reply;
        ReadyMarker marker;
        bool ready;
    } cases[] = {
        {"client ready with a name", ReplyFrame(0x30, FileReadyData(0xAA, 3, 3)), ReadyMarker::ClientOnly, true},
        {"ready without name", ReplyFrame(0x30, FileReadyData(0xAA, 0, 0)), ReadyMarker::ClientOnly, true},
        {"0x33 not ready for the client", ReplyFrame(0x30, FileReadyData(0x33, 0, 0)), ReadyMarker::ClientOnly, false},
        {"0x33 ready for the remote program", ReplyFrame(0x30, FileReadyData(0x33, 0, 0)), ReadyMarker::ClientOrRemote, true},
        {"name length past the data", ReplyFrame(0x30, FileReadyData(0xAA, 4, 3)), ReadyMarker::ClientOnly, false},
        {"N below 34", ReplyFrame(0x30, Bytes(33, 0xAA)), ReadyMarker::ClientOnly, false},
        {"N above 127 reads negative", ReplyFrame(0x30, FileReadyData(0xAA, 0, 100)), ReadyMarker::ClientOnly, false},
    };
    for (const auto& c : cases) {
        auto info = ParseFileReady(c.reply, c.marker);
        EXPECT_EQ(info.has_value(), c.ready) << c.name;
    }
    auto info = ParseFileReady(ReplyFrame(0x30, FileReadyData(0xAA, 3, 3)), ReadyMarker::ClientOnly);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->digest, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(info->exchangeName, "nnn");
}

TEST(ReplyParsersTest, TemperatureIsASignedByte) {
    EXPECT_EQ(ParseTemperature(ReplyFrame(0x17, {0xF6})), -10);
    EXPECT_EQ(ParseTemperature(ReplyFrame(0x17, {45})), 45);
    EXPECT_FALSE(ParseTemperature(ReplyFrame(0x17, {})));
    EXPECT_FALSE(ParseTemperature(ReplyFrame(0x17, {1, 2})));
}

TEST(ReplyParsersTest, LoginReplyNeedsItsLengthAndMarker) {
    Bytes data = {0x55, 0x33};
    for (int i = 0; i < 32; ++i) data.push_back(static_cast<std::uint8_t>('a' + i % 6));
    data.push_back(5);
    auto good = ReplyFrame(0x11, data);
    auto a = ParseLoginReply(good);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 0x33);
    EXPECT_EQ(a->serverHash.size(), 32u);
    EXPECT_EQ(a->serverClass, 5);
    Bytes wrongMarker = data;
    wrongMarker[0] = 0x56;
    EXPECT_FALSE(ParseLoginReply(ReplyFrame(0x11, wrongMarker)));
    EXPECT_FALSE(ParseLoginReply(ReplyFrame(0x11, {0x55, 0x33})));
    EXPECT_FALSE(ParseLoginReply(std::span<const std::uint8_t>(good.data(), 39)));
}

TEST(ReplyParsersTest, ByteTextOfEmptyReplyIsEmpty) {
    EXPECT_EQ(ParseByteText(ReplyFrame(0x64, {})), "");
    EXPECT_EQ(ParseByteText(ReplyFrame(0x64, {'1', '.', '2'})), "1.2");
    Bytes cut = ReplyFrame(0x64, {'1', '.', '2'});
    EXPECT_EQ(ParseByteText(std::span<const std::uint8_t>(cut.data(), 6)), "");
}

TEST(ReplyParsersTest, SessionKeyReplyNeedsSixteenDataBytes) {
    EXPECT_TRUE(ParseSessionKeyReply(ReplyFrame(0x10, Bytes(16, 1))));
    EXPECT_FALSE(ParseSessionKeyReply(ReplyFrame(0x10, Bytes(15, 1))));
}

}  // namespace
}  // namespace quillet::protocol
