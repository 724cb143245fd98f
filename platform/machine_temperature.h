#pragma once
// The machine's temperature, for a server that reports it to its clients.

#include <optional>

namespace quillet::platform {

// Whole degrees Celsius of the first thermal zone; nullopt when the machine has none or its
// reading cannot be parsed.
[[nodiscard]] std::optional<int> MachineTemperature();

}  // namespace quillet::platform
