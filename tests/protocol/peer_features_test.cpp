#include "protocol/peer_features.h"

#include <gtest/gtest.h>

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

TEST(PeerFeaturesTest, TheAnswerFollowsTheAddressAndReadsBackWhole) {
    FeatureAnswer answer{feature::kServerGeneration, SomeGeneration()};
    const Bytes data = WriteExternalIpData("203.0.113.7", answer);
    ASSERT_LE(data.size(), 255u);
    const ExternalIpData read = ReadExternalIpData(data, feature::kAllKnown);
    EXPECT_EQ(read.address, Text("203.0.113.7"));
    ASSERT_TRUE(read.answer);
    EXPECT_EQ(read.answer->features, feature::kServerGeneration);
    EXPECT_EQ(read.answer->generation, SomeGeneration());

    // A long address is shortened, never the answer.
    const ExternalIpData longRead = ReadExternalIpData(WriteExternalIpData(std::string(300, 'x'), answer), 1);
    EXPECT_TRUE(longRead.answer);
    EXPECT_EQ(longRead.address.size(), 255u - 1 - 4 - 4 - 24);
}

TEST(PeerFeaturesTest, RepliesThatAreNotAWholeAnswerLeaveTheAddressAlone) {
    const Bytes good = WriteExternalIpData("10.0.0.5", {feature::kServerGeneration, SomeGeneration()});
    Bytes cut(good.begin(), good.end() - 1);
    Bytes longer = good;
    longer.push_back(7);
    // A bit that no build of ours knows.
    constexpr std::uint32_t kUnknownBit = 1u << 31;
    static_assert((feature::kAllKnown & kUnknownBit) == 0);
    Bytes unannounced = WriteExternalIpData("10.0.0.5", {kUnknownBit, std::nullopt});
    Bytes wrongMarker = good;
    wrongMarker[9] ^= 1;  // first byte after the NUL
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t announced;
        bool answer;
    } cases[] = {
        {"plain reply", Text("10.0.0.5"), feature::kAllKnown, false},
        {"empty plain reply", {}, feature::kAllKnown, false},
        {"whole answer", good, feature::kAllKnown, true},
        {"client announced nothing", good, 0, false},
        {"field cut short", cut, feature::kAllKnown, false},
        {"bytes left over", longer, feature::kAllKnown, false},
        {"a bit the client never announced", unannounced, feature::kAllKnown, false},
        {"another marker", wrongMarker, feature::kAllKnown, false},
    };
    for (const Case& k : cases) {
        const ExternalIpData read = ReadExternalIpData(k.data, k.announced);
        EXPECT_EQ(read.answer.has_value(), k.answer) << k.name;
        EXPECT_EQ(read.address, k.data.empty() ? Bytes{} : Text("10.0.0.5")) << k.name;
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
