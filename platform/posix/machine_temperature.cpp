#include "platform/machine_temperature.h"

#include "platform/file.h"
#include "platform/file_mode.h"

#include <charconv>

namespace quillet::platform {

std::optional<int> MachineTemperature() {
    File f;
    if (!f.Open("/sys/class/thermal/thermal_zone0/temp", FileMode::ReadShared)) return std::nullopt;
    char text[32] = {};
    const auto n = f.Read(text, sizeof text - 1);
    if (n <= 0) return std::nullopt;
    // The kernel writes millidegrees.
    long milli = 0;
    auto [end, ec] = std::from_chars(text, text + n, milli);
    if (ec != std::errc()) return std::nullopt;
    return static_cast<int>(milli / 1000);
}

}  // namespace quillet::platform
