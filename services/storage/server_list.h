#pragma once
// The server's own scan of a project, by the same rules as the client's: the total hash for the
// login answer and the server list document for one user.

#include "services/storage/server_config.h"

#include <atomic>
#include <optional>
#include <string>

namespace quillet::storage {

// The project's total hash, or nullopt when the folder cannot be scanned.
[[nodiscard]] std::optional<std::string> ProjectTotalHash(const std::string& projectRoot,
                                                          const std::atomic<bool>* stop);
// Writes the server list for user (with Size and, where the user may not write, FolderWrite
// "false") to documentPath. false when the scan or the document failed.
[[nodiscard]] bool WriteServerList(const std::string& projectRoot, const std::string& projectName,
                                   const UserRecord& user, const std::string& documentPath,
                                   const std::atomic<bool>* stop);

}  // namespace quillet::storage
