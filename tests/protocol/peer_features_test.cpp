#include "protocol/peer_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

ServerGeneration SomeGeneration() {
    ServerGeneration g;
    for (std::size_t i = 0; i < g.identity.size(); ++i) g.identity[i] = static_cast<std::uint8_t>(0xA0 + i);
    g.counter = 0x0102030405060708ULL;
    return g;
}

TEST(PeerFeaturesTest, TheFillerCarriesTheBitsOnlyWhenSomethingIsAnnounced) {
    std::array<std::uint8_t, kSessionKeyFillerLength> filler{};
    WriteFeatureFiller(feature::kServerGeneration | 0x80000000u, filler);
    EXPECT_EQ(ReadFeatureFiller(filler), feature::kServerGeneration | 0x80000000u);

    // Announcing nothing leaves random filler; a thousand draws never look like an announcement.
    for (int i = 0; i < 1000; ++i) {
        WriteFeatureFiller(0, filler);
        ASSERT_FALSE(ReadFeatureFiller(filler));
    }
    EXPECT_FALSE(ReadFeatureFiller(std::span<const std::uint8_t>(filler.data(), 12)));
}

constexpr SessionKeyBytes kKey = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                  0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
constexpr std::uint32_t kTaggedGeneration = feature::kServerGeneration | feature::kAuthenticatedAnswer;

Bytes Answer(const std::string& address, const FeatureAnswer& answer, const SessionKeyBytes& key = kKey,
             std::uint32_t announced = feature::kAllKnown) {
    return WriteExternalIpData(address, answer, key, announced);
}

TEST(PeerFeaturesTest, TheAnswerFollowsTheAddressAndReadsBackWhole) {
    const FeatureAnswer answer{kTaggedGeneration, SomeGeneration()};
    const Bytes data = Answer("203.0.113.7", answer);
    ASSERT_LE(data.size(), 255u);
    const ExternalIpData read = ReadExternalIpData(data, feature::kAllKnown, kKey);
    EXPECT_EQ(read.address, Text("203.0.113.7"));
    ASSERT_TRUE(read.answer);
    EXPECT_FALSE(read.refused);
    EXPECT_EQ(read.answer->features, kTaggedGeneration);
    EXPECT_EQ(read.answer->generation, SomeGeneration());

    // A long address is shortened, never the answer.
    const ExternalIpData longRead = ReadExternalIpData(Answer(std::string(300, 'x'), answer), feature::kAllKnown, kKey);
    EXPECT_TRUE(longRead.answer);
    EXPECT_EQ(longRead.address.size(), 255u - 1 - 4 - 4 - 24 - 16);
}

TEST(PeerFeaturesTest, RepliesThatAreNotAWholeAnswerLeaveTheAddressAlone) {
    const Bytes good = Answer("10.0.0.5", {kTaggedGeneration, SomeGeneration()});
    Bytes cut(good.begin(), good.end() - 1);
    Bytes longer = good;
    longer.push_back(7);
    // A bit that no build of ours knows.
    constexpr std::uint32_t kUnknownBit = 1u << 31;
    static_assert((feature::kAllKnown & kUnknownBit) == 0);
    Bytes unannounced = Answer("10.0.0.5", {kUnknownBit | feature::kAuthenticatedAnswer, std::nullopt});
    Bytes wrongMarker = good;
    wrongMarker[9] ^= 1;  // first byte after the NUL
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t announced;
        bool answer;
        bool refused;
    } cases[] = {
        {"plain reply", Text("10.0.0.5"), feature::kAllKnown, false, false},
        {"empty plain reply", {}, feature::kAllKnown, false, false},
        {"whole answer", good, feature::kAllKnown, true, false},
        {"client announced nothing", good, 0, false, false},
        {"cut short", cut, feature::kAllKnown, false, true},
        {"bytes left over", longer, feature::kAllKnown, false, true},
        {"a bit the client never announced", unannounced, feature::kAllKnown, false, true},
        {"another marker", wrongMarker, feature::kAllKnown, false, true},
    };
    for (const Case& k : cases) {
        const ExternalIpData read = ReadExternalIpData(k.data, k.announced, kKey);
        EXPECT_EQ(read.answer.has_value(), k.answer) << k.name;
        EXPECT_EQ(read.refused, k.refused) << k.name;
        EXPECT_EQ(read.address, k.data.empty() ? Bytes{} : Text("10.0.0.5")) << k.name;
    }
}

// What a party on the way without the session key can make of a real answer: each is taken as no
// answer at all, as from a plain server.
TEST(PeerFeaturesTest, AnAnswerAlteredOnTheWayIsTakenAsAbsent) {
    const std::uint32_t bits = kTaggedGeneration | feature::kBatchTransfer;
    const Bytes good = Answer("10.0.0.5", {bits, SomeGeneration()});
    const std::size_t featuresAt = 9 + 4, identityAt = featuresAt + 4, counterAt = identityAt + 16;
    const std::size_t tagAt = counterAt + 8;
    ASSERT_EQ(good.size(), tagAt + kAnswerTagLength);

    Bytes counterZero = good;
    std::fill(counterZero.begin() + counterAt, counterZero.begin() + tagAt, std::uint8_t{0});
    Bytes counterLower = good;
    counterLower[tagAt - 1] ^= 1;
    Bytes identity = good;
    identity[identityAt] ^= 0x40;
    Bytes bitDropped = good;  // the batch bit carries no field, so the length still fits
    bitDropped[featuresAt + 3] ^= static_cast<std::uint8_t>(feature::kBatchTransfer);
    Bytes bitAdded = good;
    bitAdded[featuresAt + 3] |= static_cast<std::uint8_t>(feature::kEmptyAndDotFiles);
    Bytes address = good;
    address[0] = '9';  // the address is covered too
    Bytes tagCut(good.begin(), good.end() - 1);
    Bytes tagChanged = good;
    tagChanged.back() ^= 0x01;
    Bytes tagZero = good;
    std::fill(tagZero.begin() + tagAt, tagZero.end(), std::uint8_t{0});
    // The form of a server from before the tag: the same fields, the tag bit clear, no tag.
    Bytes untagged(good.begin(), good.begin() + tagAt);
    untagged[featuresAt + 3] &= static_cast<std::uint8_t>(~feature::kAuthenticatedAnswer);
    Bytes tagOff(good.begin(), good.begin() + tagAt);  // the tag bit still set
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t announced = feature::kAllKnown;
        SessionKeyBytes key = kKey;
    } cases[] = {
        {"counter set to 0", counterZero},
        {"counter one lower", counterLower},
        {"identity changed", identity},
        {"a bit dropped", bitDropped},
        {"a bit added", bitAdded},
        {"address changed", address},
        {"tag cut short", tagCut},
        {"tag changed", tagChanged},
        {"tag zero", tagZero},
        {"tag removed with its bit", untagged},
        {"tag removed, bit left", tagOff},
        // Replayed from another session, or a filler whose bits were altered on the way to the
        // server: the server tagged another key or other bits than the client holds.
        {"another session's key", good, feature::kAllKnown, SessionKeyBytes{}},
        {"the server read other bits", Answer("10.0.0.5", {bits, SomeGeneration()}, kKey, feature::kAllKnown | 1u << 30),
         feature::kAllKnown},
    };
    ASSERT_TRUE(ReadExternalIpData(good, feature::kAllKnown, kKey).answer);
    for (const Case& k : cases) {
        const ExternalIpData read = ReadExternalIpData(k.data, k.announced, k.key);
        EXPECT_FALSE(read.answer) << k.name;
        EXPECT_TRUE(read.refused) << k.name;
        EXPECT_EQ(read.address, Bytes(k.data.begin(), std::find(k.data.begin(), k.data.end(), 0))) << k.name;
        EXPECT_EQ(read.address.size(), 8u) << k.name;
    }
}

TEST(PeerFeaturesTest, GenerationTextIsReadOnlyInItsOwnForm) {
    const std::string good = GenerationText(SomeGeneration());
    EXPECT_EQ(ParseGenerationText(good), SomeGeneration());
    const std::string hex = good.substr(0, 32);
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {hex + " 0", true},
        {hex + " 18446744073709551615\n", true},
        {hex + " 18446744073709551616", false},  // past 64 bits
        {hex + " ", false},
        {hex + " -1", false},
        {hex + " 12x", false},
        {hex + "  12", false},
        {hex.substr(1) + " 12", false},
        {"A" + hex.substr(1) + " 12", false},  // upper case is not our form
        {"", false},
    };
    for (const Case& k : cases) EXPECT_EQ(ParseGenerationText(k.text).has_value(), k.ok) << k.text;
}

}  // namespace
}  // namespace quillet::protocol
