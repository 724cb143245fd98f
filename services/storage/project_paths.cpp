#include "services/storage/project_paths.h"

#include "platform/file_system.h"

namespace quillet::storage {

bool IsSafeComponent(const std::string& c) {
    if (c.empty() || c == "." || c == ".." || c.size() > 255) return false;
    for (unsigned char ch : c)
        if (ch < 0x20 || ch == 0x7F || ch == '/' || ch == '\\' || ch == ':') return false;
    return true;
}

std::optional<std::string> FolderToRelative(const std::string& folder) {
    if (folder == "RootFolder") return std::string();
    if (folder.empty()) return std::nullopt;
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folder.find('\\', start);
        const std::string part = folder.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsSafeComponent(part)) return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::optional<std::string> FileInProject(const std::string& root, const std::string& folder,
                                         const std::string& name) {
    auto rel = FolderToRelative(folder);
    if (!rel || !IsSafeComponent(name)) return std::nullopt;
    // A folder on the way that is a link would carry the path out of the project.
    for (std::size_t end = 0; end < rel->size(); ++end) {
        end = rel->find('/', end);
        if (end == std::string::npos) end = rel->size();
        const auto status = platform::StatusOf(root + "/" + rel->substr(0, end));
        if (status && status->isSymlink) return std::nullopt;
    }
    return rel->empty() ? root + "/" + name : root + "/" + *rel + "/" + name;
}

bool MayWrite(const UserRecord& user, const std::string& folder) {
    for (const auto& entry : user.noWrite) {
        if (entry == "RootFolder" || entry == folder) return false;
        if (folder.size() > entry.size() && folder.compare(0, entry.size(), entry) == 0 &&
            folder[entry.size()] == '\\')
            return false;
    }
    return true;
}

}  // namespace quillet::storage
