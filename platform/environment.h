#pragma once
// The process's environment and well-known folders.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::platform {

[[nodiscard]] std::optional<std::string> GetEnv(const std::string& name);
// Folder of the running program's executable (no trailing separator).
[[nodiscard]] std::string ExecutableFolder();
// Per-user application data: $XDG_DATA_HOME or ~/.local/share (Windows: %LOCALAPPDATA%).
[[nodiscard]] std::string LocalAppDataFolder();
// Per-user settings of Quillet: $XDG_CONFIG_HOME/Quillet or ~/.config/Quillet (Windows: the
// roaming profile's Quillet folder); not created here.
[[nodiscard]] std::string SettingsFolder();
// The user's home folder.
[[nodiscard]] std::string HomeFolder();
// This machine's host name; "" when the system gives none.
[[nodiscard]] std::string HostName();

}  // namespace quillet::platform
