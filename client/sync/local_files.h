#pragma once
// The local side of the execution: paths of list entries below the project root, making folder
// paths, the "still as scanned" test before a local file is replaced or deleted, and deleting a
// local file with the clean-up of the folders it leaves empty.
//
// Every path is built only from a Foldername and Filename that pass safe_name.h; anything else
// gives no path, so nothing here can reach outside the root.

#include "client/sync/scanned_version.h"
#include "scan/scan_list.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::sync {

// root for "RootFolder", else root and the components of foldername; nullopt when unsafe.
[[nodiscard]] std::optional<std::string> LocalFolderPath(const std::string& root, const std::string& foldername);
// The folder path and then the name; nullopt when either is unsafe.
[[nodiscard]] std::optional<std::string> LocalFilePath(const std::string& root, const std::string& foldername,
                                                       const std::string& filename);

// Creates every missing folder along the path, component by component. false when the name is
// unsafe or a folder cannot be made (also when a file stands where a folder should be).
[[nodiscard]] bool MakeFolderPath(const std::string& root, const std::string& foldername);

// The file's length measured by opening it for reading with full sharing; -1 when it cannot be
// opened.
[[nodiscard]] std::int64_t LocalFileLength(const std::string& path);

// Whether the file at path is still what the local scan recorded: with scanned null, that there
// is no file there; otherwise that a plain file is there with the recorded time (and size, when
// the list carries one). A file changed, created or removed since the scan fails the test.
[[nodiscard]] bool StillAsScanned(const std::string& path, const scan::ListFile* scanned);
// The same with the recorded values passed by value, for threads that outlive the list; no value:
// the scan found no file there.
[[nodiscard]] bool StillAsScanned(const std::string& path, const std::optional<ScannedVersion>& scanned);

// Whether the two files hold the same bytes; read in fixed pieces. false when either cannot be
// read.
[[nodiscard]] bool SameBytes(const std::string& a, const std::string& b);

// Deletes the file, then removes the folders it left empty, from its own folder upwards; the root
// folder is never removed. A folder counts as empty when it holds no visible file of non-zero size
// whose name does not begin with "~", and no folder, zero-size file or other entry; removal
// still fails (and the clean-up ends) while hidden or "~" files remain. true when the file is gone.
bool DeleteLocalFile(const std::string& root, const std::string& foldername, const std::string& filename);
// The clean-up half of DeleteLocalFile: removes the folders that count as empty from foldername
// upwards, never the root.
void RemoveEmptyFolders(const std::string& root, const std::string& foldername);

}  // namespace quillet::sync
