// The temperature watcher's three stages.

#include "client/sync/temperature_stages.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::sync {
namespace {

using Levels = std::vector<LogLevel>;
constexpr LogLevel W = LogLevel::Warning;
constexpr LogLevel E = LogLevel::Error;

struct Reading {
    int degrees;
    Levels expected;
};

struct StageCase {
    const char* name;
    std::vector<Reading> readings;
};

const StageCase kCases[] = {
    {"a climb from 65 to 90 in one reading reports all three stages", {{65, {}}, {90, {W, W, E}}, {90, {}}}},
    {"each stage is reported once while it holds", {{70, {W}}, {75, {}}, {80, {W}}, {85, {E}}, {86, {}}}},
    {"the boundaries are exclusive", {{69, {}}, {79, {W}}, {84, {W}}}},
    {"stages come back only below 60, 70 and 80",
     {{90, {W, W, E}}, {80, {}}, {90, {}}, {79, {}}, {90, {E}}, {69, {}}, {90, {W, E}}, {59, {}}, {90, {W, W, E}}}},
    {"unknown values change nothing", {{90, {W, W, E}}, {-1000, {}}, {-999, {}}, {90, {}}}},
    {"-998 is a known value and clears every stage", {{90, {W, W, E}}, {-998, {}}, {90, {W, W, E}}}},
};

TEST(TemperatureStagesTest, ReadingsReportTheirStagesOnce) {
    for (const StageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TemperatureStages stages;
        for (const Reading& r : c.readings) EXPECT_EQ(stages.Read(r.degrees), r.expected) << r.degrees << " °C";
    }
}

}  // namespace
}  // namespace quillet::sync
