#include "shared/trash_index.h"

#include "platform/file_system.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <tuple>

namespace quillet {
namespace {

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

bool AllDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsDayName(const std::string& name) {
    return name.size() == 10 && AllDigits(name, 0, 4) && name[4] == '-' && AllDigits(name, 5, 2) && name[7] == '-' &&
           AllDigits(name, 8, 2);
}

struct Suffix {
    std::string plain;  // the name without it
    int second = -1;    // of the day
};

// "name.HHMMSS" or "name.HHMMSS-N" (N from 2): the plain name and the time, else nothing.
std::optional<Suffix> ReadSuffix(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || !AllDigits(name, dot + 1, 6)) return std::nullopt;
    const std::size_t after = dot + 7;
    if (after != name.size()) {
        if (name[after] != '-' || after + 1 == name.size() || name[after + 1] == '0') return std::nullopt;
        for (std::size_t i = after + 1; i < name.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) return std::nullopt;
        if (name.size() - after - 1 > 4) return std::nullopt;
        if (std::stoi(name.substr(after + 1)) < 2) return std::nullopt;
    }
    const int h = std::stoi(name.substr(dot + 1, 2)), m = std::stoi(name.substr(dot + 3, 2)),
              s = std::stoi(name.substr(dot + 5, 2));
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return Suffix{name.substr(0, dot), h * 3600 + m * 60 + s};
}

}  // namespace

bool IsPlainRelativePath(const std::string& path) {
    if (path.empty()) return false;
    for (const std::string& part : Split(path)) {
        if (part.empty() || part == "." || part == "..") return false;
        for (const unsigned char c : part)
            if (c < 0x20 || c == 0x7F || c == '\\') return false;
    }
    return true;
}

bool NewerVersionFirst(const TrashVersion& a, const TrashVersion& b) {
    return std::tie(b.modifiedUnixNanos, b.day, b.trashedSecond, b.stored) <
           std::tie(a.modifiedUnixNanos, a.day, a.trashedSecond, a.stored);
}

TrashIndex::TrashIndex(const std::vector<TrashFile>& files) {
    // Every stored path and each of its folders: what stands beside a suffixed name.
    std::set<std::string> standing;
    for (const TrashFile& f : files) {
        if (!IsPlainRelativePath(f.stored)) continue;
        for (std::size_t at = f.stored.find('/'); at != std::string::npos; at = f.stored.find('/', at + 1))
            standing.insert(f.stored.substr(0, at));
        standing.insert(f.stored);
    }
    for (const TrashFile& f : files) {
        if (!IsPlainRelativePath(f.stored)) continue;
        const std::vector<std::string> parts = Split(f.stored);
        if (parts.size() < 2 || !IsDayName(parts[0])) continue;
        TrashVersion v;
        v.stored = f.stored;
        v.day = parts[0];
        v.size = f.size;
        v.modifiedUnixNanos = f.modifiedUnixNanos;
        std::string raw = parts[0];  // the stored folder so far
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::string component = parts[i];
            if (const auto suffix = ReadSuffix(parts[i]); suffix && standing.count(raw + "/" + suffix->plain) != 0) {
                component = suffix->plain;
                if (i + 1 == parts.size()) v.trashedSecond = suffix->second;
            }
            raw += "/" + parts[i];
            v.path += (i == 1 ? "" : "/") + component;
        }
        versions_.push_back(std::move(v));
    }
    std::sort(versions_.begin(), versions_.end(), [](const TrashVersion& a, const TrashVersion& b) {
        if (a.path != b.path) return a.path < b.path;
        return NewerVersionFirst(a, b);
    });
}

std::vector<TrashVersion> TrashIndex::VersionsOf(const std::string& path) const {
    const auto first = std::lower_bound(versions_.begin(), versions_.end(), path,
                                        [](const TrashVersion& v, const std::string& p) { return v.path < p; });
    auto last = first;
    while (last != versions_.end() && last->path == path) ++last;
    return {first, last};
}

std::vector<DeletedFile> TrashIndex::DeletedBelow(const std::string& folder,
                                                  const std::function<bool(const std::string&)>& exists) const {
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    std::vector<DeletedFile> deleted;
    for (std::size_t i = 0; i < versions_.size();) {
        std::size_t next = i;
        while (next < versions_.size() && versions_[next].path == versions_[i].path) ++next;
        const std::string& path = versions_[i].path;
        if (path.compare(0, prefix.size(), prefix) == 0 && !exists(path))
            deleted.push_back({versions_[i], next - i});
        i = next;
    }
    return deleted;
}

std::vector<TrashFile> ReadTrashFiles(const std::string& root, std::size_t most) {
    std::vector<TrashFile> files;
    // Folders still to read, below root; a trash is never deeper than a project, which the
    // server's own bounds keep shallow, yet the walk holds no recursion.
    std::vector<std::string> pending{""};
    while (!pending.empty() && files.size() < most) {
        const std::string relative = pending.back();
        pending.pop_back();
        const auto entries = platform::ListFolderEntries(relative.empty() ? root : root + "/" + relative);
        if (!entries) continue;
        for (const platform::FolderEntry& e : *entries) {
            const std::string path = relative.empty() ? e.name : relative + "/" + e.name;
            if (e.kind == platform::EntryKind::Folder) pending.push_back(path);
            else if (e.kind == platform::EntryKind::File && files.size() < most)
                files.push_back({path, e.size, e.modifiedUnixNanos});
        }
    }
    return files;
}

}  // namespace quillet
