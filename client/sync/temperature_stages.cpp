#include "client/sync/temperature_stages.h"

namespace quillet::sync {
namespace {

struct Stage {
    int above;  // reported when the reading is higher
    int below;  // cleared when the reading is lower
    LogLevel level;
};
constexpr Stage kStages[3] = {
    {69, 60, LogLevel::Warning},
    {79, 70, LogLevel::Warning},
    {84, 80, LogLevel::Error},
};

}  // namespace

std::vector<LogLevel> TemperatureStages::Read(int degrees) {
    std::vector<LogLevel> lines;
    if (degrees < -998) return lines;
    for (int i = 0; i < 3; ++i) {
        if (degrees > kStages[i].above && !reported_[i]) {
            lines.push_back(kStages[i].level);
            reported_[i] = true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (degrees < kStages[i].below) reported_[i] = false;
    }
    return lines;
}

}  // namespace quillet::sync
