#include "shared/root_folder_icon.h"

#include "platform/file_system.h"
#include "platform/process.h"
#include "shared/file_neu.h"

namespace quillet {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == platform::kPathSeparator) return folder + name;
    return folder + platform::kPathSeparator + name;
}

}  // namespace

std::string FileUrl(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

namespace {

// Writes a new file; one that exists already is left as it is.
void WriteIfMissing(const std::string& path, const std::string& bytes) {
    if (CFileNeu::PathExists(path)) return;
    CFileNeu file;
    if (!file.Open(path, CFileNeu::OpenFlags::CreateWrite)) return;
    const bool written = file.Write(bytes.data(), bytes.size());
    file.Close();
    if (!written) (void)platform::RemoveFile(path);
}

}  // namespace

std::string DirectoryFileText(const std::string& iconPath) {
    return "[Desktop Entry]\nIcon=" + iconPath + "\nComment=Quillet root folder\n";
}

void SetRootFolderIcon(const std::vector<std::string>& rootFolders, const std::string& iconBytes) {
    for (const std::string& root : rootFolders) {
        if (root.empty() || !platform::IsFolder(root)) continue;
        const std::string icon = Join(root, kFolderIconName);
        if (!iconBytes.empty()) WriteIfMissing(icon, iconBytes);
        WriteIfMissing(Join(root, kDirectoryFileName), DirectoryFileText(icon));
        if (CFileNeu::FileExists(icon))
            // Without a desktop's metadata store gio says "not supported" on the terminal: the
            // .directory file is the icon there, so gio's words are dropped.
            (void)platform::StartDetached({"gio", "set", root, "metadata::custom-icon", FileUrl(icon)},
                                          platform::ChildOutput::Discarded);
    }
}

}  // namespace quillet
