#include "shared/trash_folder.h"

#include "platform/file_system.h"

#include <chrono>
#include <cstdio>

namespace quillet {
namespace {

constexpr int kMostNumberedNames = 1000;

// ".HHMMSS": what a name taken that day gets appended.
std::string TimeSuffix(const platform::LocalTime& t) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%02d%02d%02d", t.hour, t.minute, t.second);
    return suffix;
}

}  // namespace

std::string TrashDayName(const platform::LocalTime& t) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", t.year, t.month, t.day);
    return b;
}

std::optional<std::string> FreeTrashPath(const std::string& path, const platform::LocalTime& t) {
    if (!platform::Exists(path)) return path;
    const std::string base = path + TimeSuffix(t);
    std::string candidate = base;
    for (int i = 2; platform::Exists(candidate); ++i) {
        if (i > kMostNumberedNames) return std::nullopt;
        candidate = base + "-" + std::to_string(i);
    }
    return candidate;
}

std::optional<std::string> MakeTrashFolders(const std::string& dayFolder, const std::vector<std::string>& components,
                                            const platform::LocalTime& t) {
    if (!platform::MakeFolderPath(dayFolder)) return std::nullopt;
    std::string path = dayFolder;
    const std::string suffix = TimeSuffix(t);
    for (const std::string& component : components) {
        const std::string plain = path + platform::kPathSeparator + component;
        std::string candidate = plain;
        for (int i = 1; !platform::MakeFolder(candidate); ++i) {
            if (i > kMostNumberedNames) return std::nullopt;
            candidate = plain + suffix + (i == 1 ? std::string() : "-" + std::to_string(i));
        }
        path = std::move(candidate);
    }
    return path;
}

void PurgeTrashDays(const std::string& root, const platform::LocalTime& t, int days) {
    using namespace std::chrono;
    const sys_days today = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                          day{static_cast<unsigned>(t.day)}};
    for (const auto& name : platform::ListFolder(root)) {
        int y = 0, m = 0, d = 0;
        if (name.size() != 10 || std::sscanf(name.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) continue;
        const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
        if (!ymd.ok()) continue;
        if ((today - sys_days{ymd}).count() > days) (void)platform::RemoveTree(root + "/" + name);
    }
}

}  // namespace quillet
