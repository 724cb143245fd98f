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

namespace {

// The form in which a Windows client tells folders apart: components joined by backslashes (an
// administrator may have typed slashes or a trailing separator), without trailing dots and
// spaces, ASCII letters in lower case.
std::string FolderKey(const std::string& folder) {
    std::string key;
    std::string part;
    auto endPart = [&] {
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        if (part.empty()) return;
        if (!key.empty()) key += '\\';
        key += part;
        part.clear();
    };
    for (char ch : folder) {
        if (ch == '\\' || ch == '/') endPart();
        else part += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    endPart();
    return key;
}

}  // namespace

bool MayWrite(const UserRecord& user, const std::string& folder) {
    const std::string target = FolderKey(folder);
    for (const auto& rule : user.noWrite) {
        const std::string entry = FolderKey(rule);
        if (entry.empty() || entry == "rootfolder" || entry == target) return false;
        if (target.size() > entry.size() && target.compare(0, entry.size(), entry) == 0 &&
            target[entry.size()] == '\\')
            return false;
    }
    return true;
}

}  // namespace quillet::storage
