#pragma once
// Where things lie in the data folder, and the checks that keep every name from a request inside
// its project. Folder texts are those of the server list: components separated by backslashes,
// "RootFolder" for the project root.

#include "services/storage/server_config.h"

#include <optional>
#include <string>

namespace quillet::storage {

struct DataPaths {
    std::string data;
    // A connection's own folder for temporary files, inside SharedTemp(); empty outside a
    // connection. See ConnectionTempFolder.
    std::string connectionTemp = {};
    [[nodiscard]] std::string Projects() const { return data + "/projects"; }
    [[nodiscard]] std::string ProjectRoot(const std::string& project) const { return Projects() + "/" + project; }
    [[nodiscard]] std::string Trash(const std::string& project) const { return data + "/trash/" + project; }
    [[nodiscard]] std::string SharedTemp() const { return data + "/tmp"; }
    // Where temporary files go: the connection's own folder when there is one.
    [[nodiscard]] std::string Temp() const { return connectionTemp.empty() ? SharedTemp() : connectionTemp; }
    [[nodiscard]] std::string Logs() const { return data + "/logs"; }
    [[nodiscard]] std::string Uploads() const { return data + "/config"; }
    // While it exists, no session begins (an administrator's backup runs).
    [[nodiscard]] std::string BackupLock() const { return data + "/backup.lock"; }
    // Every session holds a shared lock on this file; a backup waits for an exclusive one, so it
    // copies only once the sessions that began before it have ended.
    [[nodiscard]] std::string SessionsLock() const { return data + "/sessions.lock"; }
};

// One path component from a request: not empty, not "." or "..", no separator, no control or NUL
// character, no ':' (a drive letter on the client's side).
[[nodiscard]] bool IsSafeComponent(const std::string& component);
// The relative native path of a folder text ("" for "RootFolder"); nullopt when any component is
// unsafe or the text is empty.
[[nodiscard]] std::optional<std::string> FolderToRelative(const std::string& folder);
// root + folder + name, or nullopt when the folder or the name is unsafe or a folder on the way
// is a symbolic link.
[[nodiscard]] std::optional<std::string> FileInProject(const std::string& root, const std::string& folder,
                                                       const std::string& name);
// Whether the user may write into the folder: no NoWrite entry equals the folder or one of its
// parents, and none is "RootFolder". Folders are compared as a Windows client sees them: letters
// in any case, trailing dots and spaces dropped, and a trailing separator or '/' in an entry.
[[nodiscard]] bool MayWrite(const UserRecord& user, const std::string& folder);

}  // namespace quillet::storage
