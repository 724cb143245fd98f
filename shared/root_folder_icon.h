#pragma once
// SetRootFolderIcon: marks every project's root folder with the product's folder icon in the
// freedesktop form: a hidden copy of the icon and a ".directory" file naming it (file managers of
// the KDE kind read it), and the GNOME file manager's custom-icon attribute through "gio". Both
// files start with a dot, so the folder scan never records them.

#include <string>
#include <vector>

namespace quillet {

inline constexpr char kFolderIconName[] = ".quillet-folder.svg";
inline constexpr char kDirectoryFileName[] = ".directory";

// A file URL of an absolute path: every byte outside the unreserved set and "/" percent-encoded.
[[nodiscard]] std::string FileUrl(const std::string& path);

// The ".directory" text for an icon at iconPath.
[[nodiscard]] std::string DirectoryFileText(const std::string& iconPath);

// For each root folder that exists: writes the icon (iconBytes) and the ".directory" file where
// they are missing (existing files are never overwritten), then starts "gio set" without waiting.
// Every failure is silent.
void SetRootFolderIcon(const std::vector<std::string>& rootFolders, const std::string& iconBytes);

}  // namespace quillet
