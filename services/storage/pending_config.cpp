#include "services/storage/pending_config.h"

#include "platform/file_system.h"
#include "services/storage/server_config.h"

namespace quillet::storage {

PendingConfig TakePendingConfig(const std::string& path, const SiteSettings& site) {
    const std::string pending = path + ".pending";
    if (!platform::Exists(pending)) return {};
    const ConfigLoad check = LoadServerConfig(pending, site);
    if (!check.config) {
        (void)platform::RenameReplace(pending, path + ".refused");
        return {PendingConfig::Outcome::Refused, "uploaded configuration refused: " + check.error};
    }
    (void)platform::RenameReplace(path, path + ".previous");
    if (!platform::RenameReplace(pending, path))
        return {PendingConfig::Outcome::Refused, "uploaded configuration could not replace " + path};
    return {PendingConfig::Outcome::Taken,
            "uploaded configuration taken (previous one kept as " + path + ".previous)"};
}

}  // namespace quillet::storage
