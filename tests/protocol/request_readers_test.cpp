#include "protocol/frames.h"
#include "protocol/request_bodies.h"
#include "protocol/request_frames.h"
#include "protocol/request_readers.h"
#include "protocol/setup_messages.h"

#include <gtest/gtest.h>

#include <array>

namespace quillet::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bodies arrive padded to whole cipher blocks: readers must ignore what follows.
Bytes Padded(Bytes body) {
    body.resize((body.size() + 1 + 15) / 16 * 16 - 1, 0x5A);
    return body;
}

TEST(RequestReadersTest, TransferBodiesReadBackWhatTheClientBuilt) {
    const std::string folder = "Büro\\Ablage";      // non-ASCII: counts differ from bytes
    const std::string name = "Notiz \xF0\x9F\x93\x9D.txt";  // a surrogate pair in UTF-16
    std::array<std::uint8_t, 16> key{};
    key[3] = 9;
    auto receive = ReadPrepareReceiveBody(Padded(*PrepareReceiveBody(folder, name, 0xCC, key)));
    ASSERT_TRUE(receive);
    EXPECT_EQ(receive->file.folder, folder);
    EXPECT_EQ(receive->file.name, name);
    EXPECT_EQ(receive->route, 0xCC);
    EXPECT_EQ(receive->fileKey, key);

    auto del = ReadDeleteBody(Padded(*DeleteFileBody(folder, name)));
    ASSERT_TRUE(del);
    EXPECT_EQ(del->folder, folder);
    EXPECT_EQ(del->name, name);

    const std::string digest = "0123456789abcdef0123456789abcdef";
    auto transmit = ReadPrepareTransmitBody(Padded(*PrepareTransmitBody(folder, name, digest, 133000000000000000LL, 64001)));
    ASSERT_TRUE(transmit);
    EXPECT_EQ(transmit->file.name, name);
    EXPECT_EQ(transmit->digest, digest);
    EXPECT_EQ(transmit->time, 133000000000000000LL);
    EXPECT_EQ(transmit->size, 64001);

    auto change = ReadChangePasswordBody(Padded(*ChangePasswordBody("alt", "neü", "anna", "Office")));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->oldPassword, "alt");
    EXPECT_EQ(change->newPassword, "neü");
    EXPECT_EQ(change->userName, "anna");
    EXPECT_EQ(change->projectName, "Office");

    auto remote = ReadCountedTexts(Padded(*CountedTextBody({"old", "new"}, {"old", "new"})), 0, 2);
    ASSERT_TRUE(remote);
    EXPECT_EQ((*remote)[0], "old");
    EXPECT_EQ((*remote)[1], "new");
    EXPECT_EQ((*remote)[2], "");
}

TEST(RequestReadersTest, ATruncatedBodyIsRefusedAtEveryLength) {
    const Bytes full = *PrepareTransmitBody("Folder", "name.txt", std::string(32, 'a'), 1, 2);
    for (std::size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(ReadPrepareTransmitBody(Bytes(full.begin(), full.begin() + n))) << n;
    const Bytes del = *DeleteFileBody("Folder", "name.txt");
    for (std::size_t n = 0; n < del.size(); ++n)
        EXPECT_FALSE(ReadDeleteBody(Bytes(del.begin(), del.begin() + n))) << n;
}

struct CountCase {
    const char* text;
    std::vector<std::uint8_t> counts;
    bool ok;
};

TEST(RequestReadersTest, CountsInUtf16UnitsCutTheText) {
    const CountCase cases[] = {
        {"abcdef", {2, 3}, true},
        {"abc", {4}, false},                          // past the end
        {"\xF0\x9F\x93\x9Dx", {1}, false},            // ends inside a surrogate pair
        {"\xF0\x9F\x93\x9Dx", {2, 1}, true},
        {"\xC3\xA4\xC3\xB6", {1, 1}, true},           // two-byte characters count one
    };
    for (const auto& k : cases)
        EXPECT_EQ(SplitByUtf16Counts(k.text, k.counts).has_value(), k.ok) << k.text;
}

TEST(RequestReadersTest, ALoginBodyNeedsItsMarker) {
    Bytes body = {0xC3, 0x3C, 0xA5, 1, 1, 1, 1, 4, 'u', 'p', 'r', 'c'};
    auto login = ReadLoginBody(body);
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->silent);
    EXPECT_EQ(login->clientName, "c");
    body[0] = 0xC4;
    EXPECT_FALSE(ReadLoginBody(body));
}

struct FrameCase {
    Bytes header;
    std::size_t length;
};

TEST(RequestFramesTest, TheLengthOfAFrameFollowsFromItsFirstFourBytes) {
    const FrameCase cases[] = {
        {{0xAA, 0x55, 0x01, 0x02}, 7},   {{0xAA, 0x55, 0x22, 0x10}, 512}, {{0xAA, 0x55, 0x32, 0x00}, 512},
        {{0xAA, 0x55, 0x34, 0x20}, 512}, {{0xAA, 0x55, 0x33, 0x05}, 64042}, {{0xAA, 0x55, 0x33, 0x00}, 5},
        {{0xAA, 0x55, 0x10, 0xFF}, 260}, {{0xCC, 0x33, 0x01, 0x02}, 0},   {{0xAA, 0x56, 0x01, 0x00}, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(RequestFrameLength(std::span<const std::uint8_t, 4>(k.header.data(), 4)), k.length);
}

TEST(RequestFramesTest, FramesAreCheckedBeforeTheirPayloadIsHandedOut) {
    EXPECT_EQ(ParseRequestFrame(frames::kPing).error, RequestError::None);
    EXPECT_EQ(ParseRequestFrame(frames::kPing).frame.payload.size(), 2u);
    Bytes bad(frames::kPing.begin(), frames::kPing.end());
    bad.back() ^= 1;
    EXPECT_EQ(ParseRequestFrame(bad).error, RequestError::BadChecksum);
    EXPECT_EQ(ParseRequestFrame(Bytes(bad.begin(), bad.begin() + 6)).error, RequestError::Truncated);
    std::array<std::uint8_t, kLongFrameSize> longFrame{};
    const Bytes sealed(32, 7);
    ASSERT_TRUE(BuildLongFrame(0x34, LongFrameByte3::LowByteOfLength, sealed, longFrame));
    const RequestParse ok = ParseRequestFrame(longFrame);
    EXPECT_EQ(ok.error, RequestError::None);
    EXPECT_EQ(ok.frame.payload.size(), 32u);
    longFrame[4] = 0x01;  // P = 288: checksum no longer where it was
    EXPECT_NE(ParseRequestFrame(longFrame).error, RequestError::None);
    longFrame[4] = 0x02;  // P = 544: past the frame
    EXPECT_EQ(ParseRequestFrame(longFrame).error, RequestError::BadLength);
}

TEST(SetupMessagesTest, BodiesReadBackOnTheOtherSide) {
    EXPECT_EQ(ReadRemotePasswordBody(*RemotePasswordBody("pw")), std::optional<std::string>("pw"));
    EXPECT_FALSE(RemotePasswordBody(std::string(128, 'x')));
    EXPECT_EQ(ReadMachineIdentifierBody(*MachineIdentifierBody(std::string(32, 'k'))), std::optional<std::string>(std::string(32, 'k')));
    SetupStatus status;
    status.texts = {"Office", "", "anna", "ä", ""};
    status.alreadySetUp = true;
    auto read = ReadSetupStatusBody(*SetupStatusBody(status));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->texts, status.texts);
    EXPECT_TRUE(read->alreadySetUp);
    // One-character project and user, two-character password, empty e-mail, 16-character key.
    const FirstConfiguration first{"0123456789abcdef", "P", "U", "pw", ""};
    const Bytes body = *FirstConfigurationBody(first);
    EXPECT_EQ(body.size() + 1, 29u);  // with the mask byte
    auto back = ReadFirstConfigurationBody(body);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->password, "pw");
    EXPECT_TRUE(IsUpdateOrderBody(UpdateOrderBody()));
}

}  // namespace
}  // namespace quillet::protocol
