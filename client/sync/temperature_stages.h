#pragma once
// TemperatureStages: the temperature watcher's memory of what it has reported. Three independent
// stages (above 69, 79 and 84 °C), each reported once until the temperature has fallen below 60,
// 70 and 80 °C again. Used by one watcher thread only.

#include "client/sync/log_record.h"

#include <vector>

namespace quillet::sync {

class TemperatureStages {
public:
    // The levels of the lines to log for this reading, in stage order; none for an unknown value
    // (below -998).
    [[nodiscard]] std::vector<LogLevel> Read(int degrees);

private:
    bool reported_[3] = {false, false, false};
};

}  // namespace quillet::sync
