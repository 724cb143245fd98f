#pragma once
// ConnectionTempFolder: one connection's folder for temporary files, DATA/tmp/c-<random hex>.
// Connections that share one folder queue for its lock on every create, rename and delete in it;
// with a folder each they do not. The folder stays on the projects' file system, so a stored file
// still reaches its real name by one atomic rename. The folder is made when the first temporary
// file needs it (NewTempPath); the session's end removes it, and so does this object's end (with
// whatever is left in it). At start-up the server clears all of DATA/tmp.

#include "services/storage/project_paths.h"

#include <string>

namespace quillet::storage {

class ConnectionTempFolder {
public:
    // Picks a fresh name under paths.SharedTemp(); creates nothing yet.
    explicit ConnectionTempFolder(const DataPaths& paths);
    ~ConnectionTempFolder();
    ConnectionTempFolder(const ConnectionTempFolder&) = delete;
    ConnectionTempFolder& operator=(const ConnectionTempFolder&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace quillet::storage
