#include "services/storage/connection_temp_folder.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "shared/md5.h"

#include <cstdint>

namespace quillet::storage {

ConnectionTempFolder::ConnectionTempFolder(const DataPaths& paths) {
    std::uint8_t r[8];
    platform::FillRandom(r, sizeof r);
    path_ = paths.SharedTemp() + "/c-" + HexLower(r, sizeof r);
}

ConnectionTempFolder::~ConnectionTempFolder() { (void)platform::RemoveTree(path_); }

}  // namespace quillet::storage
