#include "client/sync/base_folder.h"

#include "platform/environment.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace quillet::sync {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return folder + platform::kPathSeparator + name;
}

// Every missing folder of the path, from the top down.
bool MakeFolderPath(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != platform::kPathSeparator) continue;
        const std::string part = path.substr(0, at);
        if (!platform::IsFolder(part) && !platform::MakeFolder(part)) return false;
    }
    return platform::IsFolder(path);
}

bool PortableInstallation() {
    const std::string config = Join(".", "Config");
    if (!platform::Exists(Join(config, "QuilletClient.xml"))) return false;
    const std::string probe = Join(config, "temp.txt");
    platform::File file;
    if (!file.Open(probe, platform::FileMode::CreateWrite)) return false;
    file.Close();
    (void)platform::RemoveFile(probe);
    return true;
}

}  // namespace

std::string DetermineBaseFolder(const std::optional<std::string>& given) {
    if (given) {
        // Trailing separators would double up in every path built below it.
        std::string folder = *given;
        while (folder.size() > 1 && folder.back() == platform::kPathSeparator) folder.pop_back();
        (void)MakeFolderPath(folder);
        return folder;
    }
    if (PortableInstallation()) return ".";
    const std::string appData = platform::LocalAppDataFolder();
    if (appData.empty() || !MakeFolderPath(appData)) return ".";
    const std::string folder = Join(appData, "QLT_Client");
    return MakeFolderPath(folder) ? folder : ".";
}

bool CreateClientFolders(const std::string& baseFolder) {
    bool all = true;
    for (const char* name : {"logs", "Config", "Temp", "Backup"}) {
        const std::string path = Join(baseFolder, name);
        if (!platform::IsFolder(path) && !platform::MakeFolder(path)) all = false;
    }
    return all;
}

std::string InstanceLockPath(const std::string& baseFolder) { return Join(baseFolder, "QLTClient"); }

void CleanTempFolder(const std::string& baseFolder, TempCleaning cleaning) {
    const std::string temp = Join(baseFolder, "Temp");
    const auto entries = platform::ListFolderEntries(temp);
    if (!entries) return;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.kind != platform::EntryKind::File) continue;
        const bool zip = entry.name.size() >= 4 && entry.name.compare(entry.name.size() - 4, 4, ".zip") == 0;
        if (cleaning == TempCleaning::ZipFilesOnly && !zip) continue;
        (void)platform::RemoveFile(Join(temp, entry.name));
    }
}

}  // namespace quillet::sync
