#include "services/storage/server_log.h"

#include "platform/file_system.h"
#include "platform/local_time.h"
#include "shared/file_neu.h"

#include <cstdio>

namespace quillet::storage {

ServerLog::ServerLog(std::string logFolder, Echo echo, std::int64_t fileCap)
    : folder_(std::move(logFolder)), toStdout_(echo == Echo::Stdout), fileCap_(fileCap) {
    (void)platform::MakeFolderPath(folder_);
}

void ServerLog::Rotate(const std::string& base) {
    auto name = [&](int i) { return folder_ + "/" + base + (i == 0 ? "" : "." + std::to_string(i)) + ".log"; };
    (void)platform::RemoveFile(name(kKeptRotations));
    for (int i = kKeptRotations - 1; i >= 0; --i)
        if (platform::Exists(name(i))) (void)platform::RenameReplace(name(i), name(i + 1));
}

void ServerLog::Write(LogLevel level, const std::string& text) {
    const platform::LocalTime t = platform::CurrentLocalTime();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    const char* kind = level == LogLevel::Error ? "error   " : level == LogLevel::Warning ? "warning " : "info    ";
    // Control characters from requests must not forge extra lines.
    std::string clean;
    for (unsigned char c : text) clean.push_back(c < 0x20 ? '?' : static_cast<char>(c));
    const std::string line = std::string(stamp) + kind + clean;
    char base[64];
    std::snprintf(base, sizeof base, "Server %d_%02d", t.year, t.month);
    const std::string path = folder_ + "/" + base + ".log";
    platform::MutexLock lock(mutex_);
    if (toStdout_) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    if (const auto st = platform::StatusOf(path); st && st->size + static_cast<std::int64_t>(line.size()) + 1 > fileCap_)
        Rotate(base);
    CFileNeu file;
    if (file.Open(path, CFileNeu::OpenFlags::Append)) file.WriteText(line + "\n");
}

std::vector<std::string> ServerLog::Files() const {
    std::vector<std::string> out;
    for (const auto& n : platform::ListFolder(folder_))
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".log") == 0) out.push_back(folder_ + "/" + n);
    return out;
}

}  // namespace quillet::storage
