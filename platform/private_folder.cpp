#include "platform/private_folder.h"

#include "platform/file_system.h"

namespace quillet::platform {

PrivateFolder::PrivateFolder(const std::string& prefix) : path_(MakeTempFolder(prefix)) {}

PrivateFolder::~PrivateFolder() {
    if (!path_.empty()) (void)RemoveTree(path_);
}

}  // namespace quillet::platform
