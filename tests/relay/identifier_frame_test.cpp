#include "protocol/announce_body.h"
#include "protocol/machine_identifier.h"
#include "services/relay/identifier_frame.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::protocol {
namespace {

TEST(MachineIdentifierTest, BodyOfAbcIsMarkerLengthAndLowBytes) {
    const auto body = MachineIdentifierBody("ABC");
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, (std::vector<std::uint8_t>{0x55, 0x33, 0x03, 0x41, 0x42, 0x43}));
}

TEST(MachineIdentifierTest, IdentifierTooLongForAShortFrameIsRefused) {
    EXPECT_FALSE(MachineIdentifierBody(std::string(300, 'A')));
    CRijndael cipher;
    cipher.SetKeyText(RelayKeyText(SiteSettings::BuiltIn()));
    EXPECT_TRUE(MachineIdentifierFrame(command::kMachineIdentifierToRelay, std::string(300, 'A'), cipher).empty());
}

TEST(MachineIdentifierTest, RelayReadsTheFrameBackUnderTheSameKeyOnly) {
    CRijndael cipher;
    cipher.SetKeyText(RelayKeyText(SiteSettings::BuiltIn()));
    const auto frame = MachineIdentifierFrame(command::kMachineIdentifierToRelay, "0123456789ABCDEF0123456789ABCDEF", cipher);
    ASSERT_EQ(frame.size(), relay::IdentifierFrameLength(frame));
    const auto parsed = relay::ParseIdentifierFrame(frame, cipher);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->identifier, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(parsed->role, relay::FrameRole::Client);

    CRijndael other;
    other.SetKeyText("SomeOtherKeyText");
    EXPECT_FALSE(relay::ParseIdentifierFrame(frame, other));
}

TEST(MachineIdentifierTest, DamagedFramesAreRefused) {
    CRijndael cipher;
    cipher.SetKeyText(RelayKeyText(SiteSettings::BuiltIn()));
    const auto good = MachineIdentifierFrame(command::kRelayRegister, "SERVER1", cipher);
    ASSERT_TRUE(relay::ParseIdentifierFrame(good, cipher));
    EXPECT_EQ(relay::ParseIdentifierFrame(good, cipher)->role, relay::FrameRole::Server);
    auto badChecksum = good;
    badChecksum.back() ^= 1;
    auto badCode = good;
    badCode[2] = 0x11;
    auto badLength = good;
    badLength[3] = 15;
    auto truncated = good;
    truncated.pop_back();
    for (const auto& f : {badChecksum, badCode, badLength, truncated})
        EXPECT_FALSE(relay::ParseIdentifierFrame(f, cipher));
}

TEST(AnnounceBodyTest, BodyRoundTripsWithItsLayout) {
    AnnounceRequest r{{"Docs\\Übersicht", "plan.txt"}, std::string(32, 'a'), "0_12345.zip", 1234567890123LL, 600LL << 20, {}};
    for (int i = 0; i < 16; ++i) r.fileKey[i] = static_cast<std::uint8_t>(i * 7);
    const auto body = AnnounceTransmitBody(r);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)[0], 14);  // characters of the folder
    EXPECT_EQ((*body)[2], 32);
    EXPECT_EQ((*body)[4], 11);
    const auto back = ReadAnnounceTransmitBody(*body);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->file.folder, r.file.folder);
    EXPECT_EQ(back->file.name, r.file.name);
    EXPECT_EQ(back->packageName, r.packageName);
    EXPECT_EQ(back->digest, r.digest);
    EXPECT_EQ(back->time, r.time);
    EXPECT_EQ(back->size, r.size);
    EXPECT_EQ(back->fileKey, r.fileKey);
    auto shortBody = *body;
    shortBody.resize(shortBody.size() - 1);
    EXPECT_FALSE(ReadAnnounceTransmitBody(shortBody));
}

}  // namespace
}  // namespace quillet::protocol
