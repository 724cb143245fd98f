#pragma once
// Where the client keeps its files, and the four folders below it.

#include <optional>
#include <string>

namespace quillet::sync {

// The base folder: the one given (the headless runner's --base), else "." when
// "./Config/QuilletClient.xml" exists and "./Config/temp.txt" can be created there (the portable
// installation), else "<local application data>/QLT_Client", created when missing; "." when even
// that cannot be made.
[[nodiscard]] std::string DetermineBaseFolder(const std::optional<std::string>& given);

// Creates "logs", "Config", "Temp" and "Backup" under the base folder, each only when missing.
// false when one of them is not there afterwards.
[[nodiscard]] bool CreateClientFolders(const std::string& baseFolder);

// The single-instance lock file of a base folder.
[[nodiscard]] std::string InstanceLockPath(const std::string& baseFolder);

enum class TempCleaning { ZipFilesOnly, AllFiles };
// Removes the files of the base folder's Temp folder: every one, or only the "*.zip" ones.
void CleanTempFolder(const std::string& baseFolder, TempCleaning cleaning);

}  // namespace quillet::sync
