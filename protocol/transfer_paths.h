#pragma once
// Local and temporary paths of file transfers.

#include <optional>
#include <string>

namespace quillet::protocol {

inline constexpr const char* kRootFolderMarker = "RootFolder";

// "%d_%d%d%d%d%d": the slot number, an underscore and five random numbers 0 to 65535.
[[nodiscard]] std::string MakeUniqueName(int slot);
// base/Temp/<name><suffix>
[[nodiscard]] std::string TempPath(const std::string& baseFolder, const std::string& fileName);
// base/Temp/transfer_<project>_<name>.dat for slot 0; parallel slots add "_<slot>" so that two
// same-named files from different folders never share one transfer file.
[[nodiscard]] std::string TransferFilePath(const std::string& baseFolder,
                                           const std::string& projectName,
                                           const std::string& name, int slot);
// root/name for the root marker, else root/folder/name, with the backslashes of the folder text
// as separators. nullopt when folder or name could leave the root (absolute, drive letters, "."
// or ".." components, empty components, NUL or control characters).
[[nodiscard]] std::optional<std::string> LocalFilePath(const std::string& root,
                                                       const std::string& folder,
                                                       const std::string& name);

}  // namespace quillet::protocol
