#include "platform/machine_temperature.h"

namespace quillet::platform {

// Windows tells a program no thermal zone without WMI and administrator rights: the server says
// it has no reading, as a machine without a sensor does.
std::optional<int> MachineTemperature() { return std::nullopt; }

}  // namespace quillet::platform
