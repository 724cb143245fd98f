#pragma once
// config/QuilletSetup.xml: whether the setup installs a per-user client (Installer true, also
// when the file or the value is missing) or a portable one beside the programs.

#include "setup/client_installation.h"

#include <string>

namespace quillet::setup {

[[nodiscard]] InstallMode ReadSetupMode(const std::string& path);

}  // namespace quillet::setup
