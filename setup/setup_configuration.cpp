#include "setup/setup_configuration.h"

#include "shared/xml_file.h"

namespace quillet::setup {

InstallMode ReadSetupMode(const std::string& path) {
    CXmlFile file;
    if (!file.Load(path)) return InstallMode::Installed;
    return file.GetBool({"QuilletSetup_Config", "General"}, "Installer", true) ? InstallMode::Installed
                                                                               : InstallMode::Portable;
}

}  // namespace quillet::setup
