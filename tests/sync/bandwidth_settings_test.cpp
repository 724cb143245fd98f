#include "client/sync/bandwidth_settings.h"

#include "shared/xml_file.h"
#include "tests/sync/config_test_support.h"

#include <gtest/gtest.h>

namespace quillet::sync {
namespace {

TEST(BandwidthSettingsTest, ALimitIsDigitsWithinItsRange) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {"16", 16},
        {" 512 ", 512},
        {"10000000", 10'000'000},
        {"00000512", 512},
        {"15", std::nullopt},         // below the least workable limit
        {"1", std::nullopt},
        {"10000001", std::nullopt},   // beyond the most
        {"99999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"1.5", std::nullopt},
        {"512k", std::nullopt},
        {"lots", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLimitKiBps(c.text), c.value) << "'" << c.text << "'";
}

class BandwidthFileTest : public ::testing::Test {
protected:
    std::optional<BandwidthLimitsKiB> ReadFile(test::Elements general, const BandwidthLimitsKiB& current) {
        base.Write(test::ConfigBuilder().General(std::move(general)).Text());
        return ReadBandwidthLimitsFile(base.FilePath(), current, refusals);
    }

    test::ConfigBase base;
    std::vector<std::string> refusals;
};

TEST_F(BandwidthFileTest, BothLimitsAreReadAndAMissingOneIsNone) {
    EXPECT_EQ(ReadFile({{"MaxUploadKiBps", "1024"}}, {64, 64}), (BandwidthLimitsKiB{1024, 0}));
    EXPECT_TRUE(refusals.empty());
}

TEST_F(BandwidthFileTest, ARefusedLimitKeepsTheOneInForceAndSaysSo) {
    EXPECT_EQ(ReadFile({{"MaxUploadKiBps", "fast"}, {"MaxDownloadKiBps", "256"}}, {64, 0}),
              (BandwidthLimitsKiB{64, 256}));
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("MaxUploadKiBps 'fast' refused"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("64 KiB/s stays"), std::string::npos) << refusals[0];
}

TEST_F(BandwidthFileTest, AFileThatCannotBeReadChangesNothing) {
    base.Write("<QuilletClient_Config><General>");
    EXPECT_EQ(ReadBandwidthLimitsFile(base.FilePath(), {64, 64}, refusals), std::nullopt);
    EXPECT_EQ(refusals.size(), 1u);
}

TEST(BandwidthBudgetsTest, LimitsInKiBAreTheBudgetsInBytes) {
    platform::StopSignal stop;
    protocol::BandwidthLimits budgets(stop);
    ApplyBandwidthLimits(budgets, {512, 0});
    EXPECT_EQ(budgets.upload.Rate(), 512u * 1024);
    EXPECT_EQ(budgets.download.Rate(), 0u);
    EXPECT_EQ(CurrentBandwidthLimits(budgets), (BandwidthLimitsKiB{512, 0}));
    EXPECT_EQ(DescribeBandwidthLimits({512, 0}), "upload 512 KiB/s, download none");
}

}  // namespace
}  // namespace quillet::sync
