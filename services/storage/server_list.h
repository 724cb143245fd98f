#pragma once
// The server list of a project for one user, made by a walk of the project folder: what the
// server's list cache (ProjectListCache) serves, without the cache.

#include "scan/scan_rule.h"
#include "services/storage/server_config.h"

#include <atomic>
#include <string>

namespace quillet::storage {

// Writes the server list for user (with Size and, where the user may not write, FolderWrite
// "false") by the scan rule to documentPath. false when the scan or the document failed.
[[nodiscard]] bool WriteServerList(const std::string& projectRoot, const std::string& projectName,
                                   const UserRecord& user, const std::string& documentPath, scan::ScanRule rule,
                                   const std::atomic<bool>* stop);

}  // namespace quillet::storage
