#include "protocol/frames.h"

#include "protocol/wire_codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <std::size_t N>
Bytes ToBytes(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

struct FixedFrameCase {
    const char* name;
    Bytes frame;
    Bytes expected;
};

TEST(FramesTest, FixedFramesHaveTheirExactBytes) {
    const FixedFrameCase cases[] = {
        {"keep-alive", ToBytes(frames::kKeepAlive), {0xAA, 0x55, 0x04, 0x00, 0xFB}},
        {"ping", ToBytes(frames::kPing), {0xAA, 0x55, 0x01, 0x02, 0xCC, 0x33, 0x03}},
        {"logout", ToBytes(frames::kLogout), {0xAA, 0x55, 0x12, 0x02, 0xCC, 0x33, 0x10}},
        {"get temperature", ToBytes(frames::kGetTemperature), {0xAA, 0x55, 0x17, 0x00, 0xE8}},
        {"rescan", ToBytes(frames::kRescanServer), {0xAA, 0x55, 0x15, 0x02, 0xCC, 0xAA, 0x8E}},
        {"rescan done", ToBytes(frames::kRescanServerDone), {0xAA, 0x55, 0x16, 0x02, 0xCC, 0xAA, 0x8D}},
        {"prepare XML", ToBytes(frames::kPrepareXmlFile), {0xAA, 0x55, 0x20, 0x00, 0xDF}},
        {"disc space", ToBytes(frames::kGetDiscSpace), {0xAA, 0x55, 0x05, 0x00, 0xFA}},
        {"ServerAvailable", ToBytes(frames::kServerAvailable), {0xAA, 0x55, 0x02, 0x02, 0xCC, 0x33, 0x00}},
        {"FileReadyForTX", ToBytes(frames::kFileReadyForTx), {0xAA, 0x55, 0x30, 0x00, 0xCF}},
        {"Download File Done", ToBytes(frames::kDownloadFileDone), {0xAA, 0x55, 0x36, 0x02, 0xCC, 0xAA, 0xAD}},
        {"PrepareServerLogs", ToBytes(frames::kPrepareServerLogs), {0xAA, 0x55, 0x24, 0x00, 0xDB}},
        {"upload end", ToBytes(frames::kUploadEnd), {0xAA, 0x55, 0x33, 0x00, 0xCC}},
        {"receive next", ToBytes(frames::kReceiveNext), {0xAA, 0x55, 0x31, 0x01, 0xAA, 0x65}},
        {"receive again", ToBytes(frames::kReceiveAgain), {0xAA, 0x55, 0x31, 0x01, 0xCC, 0x03}},
        {"get external IP", ToBytes(frames::kGetExternalIp), {0xAA, 0x55, 0x64, 0x00, 0x9B}},
        {"download end", ToBytes(kDownloadEnd), {0xCC, 0x33, 0x31, 0x00, 0xCC ^ 0x33 ^ 0x31}},
        {"still working", ToBytes(FixedReply<0>(command::kFileReadyForTx, {})), {0xCC, 0x33, 0x30, 0x00, 0xCF}},
        {"relay paired", ToBytes(FixedReply<0>(command::kRelayPaired, {})), {0xCC, 0x33, 0x64, 0x00, 0x9B}},
        {"relay accepted", ToBytes(FixedReply(command::kMachineIdentifierToRelay, status::Bytes(status::kAcknowledged))),
         {0xCC, 0x33, 0x62, 0x02, 0xCC, 0x33, 0x60}},
        {"transmit prepared", ToBytes(FixedReply(command::kPrepareTransmitFile, status::Bytes(status::kOk))),
         {0xCC, 0x33, 0x32, 0x02, 0x55, 0x33, 0xA9}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.frame, c.expected) << c.name;
}

TEST(FramesTest, ChecksumIsXorOfAllBytesAndZeroForNone) {
    const Bytes b = {0xAA, 0x55, 0x04, 0x00};
    EXPECT_EQ(FrameChecksum(b), 0xFB);
    EXPECT_EQ(FrameChecksum(std::span<const std::uint8_t>()), 0);
}

struct ReplyCheckCase {
    const char* name;
    Bytes bytes;
    std::size_t received;
    bool ok;
};

TEST(FramesTest, ReplyCheckAcceptsOnlyWholeCorrectReplies) {
    const Bytes good = {0xCC, 0x33, 0x12, 0x02, 0xCC, 0x33, 0xCC ^ 0x33 ^ 0x12 ^ 0x02 ^ 0xCC ^ 0x33};
    Bytes badMagic0 = good;
    badMagic0[0] = 0xAA;
    Bytes badMagic1 = good;
    badMagic1[1] = 0x55;
    Bytes badSum = good;
    badSum[6] ^= 1;
    Bytes longN = good;
    longN[3] = 3;  // points one byte past what arrived
    const ReplyCheckCase cases[] = {
        {"good", good, 7, true},
        {"bad first magic byte", badMagic0, 7, false},
        {"bad second magic byte", badMagic1, 7, false},
        {"bad checksum", badSum, 7, false},
        {"N past the received bytes", longN, 7, false},
        {"fewer bytes received than the frame", good, 6, false},
        {"received larger than the buffer", Bytes(good.begin(), good.begin() + 6), 7, false},
        {"empty data reply", {0xCC, 0x33, 0x04, 0x00, 0xCC ^ 0x33 ^ 0x04}, 5, true},
        {"four bytes only", {0xCC, 0x33, 0x04, 0x00}, 4, false},
        {"trailing bytes after a good frame", {0xCC, 0x33, 0x04, 0x00, 0xCC ^ 0x33 ^ 0x04, 9, 9}, 7, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyCheck(c.bytes, c.received), c.ok) << c.name;
}

TEST(FramesTest, ShortFrameRefusesMoreThan255DataBytes) {
    Bytes out(300, 0x77);
    Bytes data(256, 1);
    EXPECT_EQ(BuildShortFrame(0x11, data, out), 0u);
    EXPECT_EQ(out[0], 0x77);  // nothing written
    data.resize(255);
    EXPECT_EQ(BuildShortFrame(0x11, data, out), 260u);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[259], FrameChecksum(std::span<const std::uint8_t>(out.data(), 259)));
}

TEST(FramesTest, ShortFrameRefusesTooSmallOutput) {
    Bytes out(6);
    Bytes data(2, 1);
    EXPECT_EQ(BuildShortFrame(0x01, data, out), 0u);
}

TEST(FramesTest, LongFrameIs512BytesAndKeepsFillerPastItsChecksum) {
    std::array<std::uint8_t, kLongFrameSize> out;
    out.fill(0x5A);
    Bytes sealed(16, 0x10);
    ASSERT_TRUE(BuildLongFrame(0x22, LongFrameByte3::LowByteOfLength, sealed, out));
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[2], 0x22);
    EXPECT_EQ(out[3], 16);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 16);
    EXPECT_EQ(out[22], FrameChecksum(std::span<const std::uint8_t>(out.data(), 22)));
    for (std::size_t i = 23; i < kLongFrameSize; ++i) ASSERT_EQ(out[i], 0x5A) << i;
}

TEST(FramesTest, LongFrameByteThreeIsZeroForTransmitAndLengthIsBigEndian) {
    std::array<std::uint8_t, kLongFrameSize> out{};
    Bytes sealed(496, 3);
    ASSERT_TRUE(BuildLongFrame(0x32, LongFrameByte3::Zero, sealed, out));
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 0x01);
    EXPECT_EQ(out[5], 0xF0);
    EXPECT_EQ(out[6 + 496], FrameChecksum(std::span<const std::uint8_t>(out.data(), 502)));
}

TEST(FramesTest, LongFrameRefusesPayloadOver505Bytes) {
    std::array<std::uint8_t, kLongFrameSize> out{};
    EXPECT_TRUE(BuildLongFrame(0x34, LongFrameByte3::LowByteOfLength, Bytes(505, 1), out));
    EXPECT_FALSE(BuildLongFrame(0x34, LongFrameByte3::LowByteOfLength, Bytes(506, 1), out));
}

UploadBlockHeader SampleUploadHeader(std::uint16_t plain) {
    UploadBlockHeader h;
    h.plainLength = plain;
    h.cipherLength = static_cast<std::uint16_t>((plain + 15) / 16 * 16);
    for (std::size_t i = 0; i < h.digest.size(); ++i) h.digest[i] = "0123456789abcdef"[i % 16];
    return h;
}

TEST(FramesTest, UploadBlockHeaderHasItsLayoutAndReadsBack) {
    Bytes block(kUploadBlockSize, 0);
    WriteUploadBlockHeader(SampleUploadHeader(64000), block);
    const Bytes head(block.begin(), block.begin() + 10);
    const Bytes expected = {0xAA, 0x55, 0x33, 0x05, 0xFA, 0x00, 0xFA, 0x00, 0xCC,
                            static_cast<std::uint8_t>(0xAA ^ 0x55 ^ 0x33 ^ 0x05 ^ 0xFA ^ 0xFA ^ 0xCC)};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(block[10], '0');
    EXPECT_EQ(block[41], 'f');
    auto parsed = ParseUploadBlockHeader(block);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->plainLength, 64000);
    EXPECT_EQ(parsed->cipherLength, 64000);
}

TEST(FramesTest, UploadBlockHeaderWithInconsistentLengthsIsRefused) {
    struct Case {
        std::uint16_t plain, cipher;
        bool ok;
    } cases[] = {{2, 16, true}, {1, 16, false}, {64001, 64016, false}, {17, 16, false}, {17, 32, true}};
    for (const auto& c : cases) {
        Bytes block(kUploadBlockSize, 0);
        auto h = SampleUploadHeader(2);
        h.plainLength = c.plain;
        h.cipherLength = c.cipher;
        WriteUploadBlockHeader(h, block);
        EXPECT_EQ(ParseUploadBlockHeader(block).has_value(), c.ok) << c.plain << " " << c.cipher;
    }
}

TEST(FramesTest, DownloadBlockHeaderChecksMagicLengthByteAndChecksum) {
    Bytes block(kDownloadBlockSize, 0);
    DownloadBlockHeader h;
    h.plainLength = 100;
    h.digest.fill('a');
    WriteDownloadBlockHeader(h, block);
    EXPECT_EQ(block[6], FrameChecksum(std::span<const std::uint8_t>(block.data(), 6)));
    ASSERT_TRUE(ParseDownloadBlockHeader(block));
    EXPECT_EQ(ParseDownloadBlockHeader(block)->plainLength, 100);

    Bytes wrongN = block;
    wrongN[3] = 3;
    EXPECT_FALSE(ParseDownloadBlockHeader(wrongN));
    Bytes wrongSum = block;
    wrongSum[6] ^= 0x40;
    EXPECT_FALSE(ParseDownloadBlockHeader(wrongSum));
    EXPECT_FALSE(ParseDownloadBlockHeader(std::span<const std::uint8_t>(block.data(), kDownloadBlockSize - 1)));
    for (const std::uint16_t bad : std::initializer_list<std::uint16_t>{0, 1, 64001}) {
        h.plainLength = bad;
        WriteDownloadBlockHeader(h, block);
        EXPECT_FALSE(ParseDownloadBlockHeader(block)) << bad;
    }
}

TEST(FramesTest, ReplyPairNeedsTwoDataBytes) {
    EXPECT_TRUE(ReplyPair(Bytes{0xCC, 0x33, 0x22, 0x02, 0x55, 0x33, 0}));
    EXPECT_FALSE(ReplyPair(Bytes{0xCC, 0x33, 0x22, 0x00, 0x55, 0x33, 0}));
    EXPECT_FALSE(ReplyPair(Bytes{0xCC, 0x33, 0x22, 0x02, 0x55, 0x33}));
}

}  // namespace
}  // namespace quillet::protocol
