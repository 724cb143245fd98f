#include "client/sync/client_status_file.h"

#include "platform/file.h"
#include "platform/file_system.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <tuple>

namespace quillet::sync {
namespace {

constexpr std::string_view kHeader = "QuilletClientStatus\t1";
constexpr std::string_view kSucceeded = "succeeded";
constexpr std::string_view kFailed = "failed";
constexpr int kFields = 6;
constexpr std::int32_t kMaxCount = 1000000000;

std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(line.begin(), line.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return line;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t cut = text.find(separator);
        parts.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        text.remove_prefix(cut + 1);
    }
}

// The writer never leaves a control character in a field.
bool HasControl(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count, int low, int high) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// "YYYY-MM-DD HH:MM:SS"
std::optional<platform::LocalTime> ReadTime(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    const auto year = Digits(text, 0, 4, 0, 9999), month = Digits(text, 5, 2, 1, 12), day = Digits(text, 8, 2, 1, 31),
               hour = Digits(text, 11, 2, 0, 23), minute = Digits(text, 14, 2, 0, 59),
               second = Digits(text, 17, 2, 0, 60);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    return platform::LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::optional<std::int32_t> ReadCount(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxCount) return std::nullopt;
    return value;
}

std::string WriteTime(const platform::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace

bool CycleReport::operator==(const CycleReport& o) const {
    const auto key = [](const CycleReport& r) {
        return std::tie(r.project, r.ended.year, r.ended.month, r.ended.day, r.ended.hour, r.ended.minute,
                        r.ended.second, r.succeeded, r.sent, r.received, r.error);
    };
    return key(*this) == key(o);
}

std::string StatusFilePath(const std::string& baseFolder) {
    return baseFolder + platform::kPathSeparator + "Config" + platform::kPathSeparator + "ClientStatus.txt";
}

std::string FormatStatusFile(const std::vector<CycleReport>& reports) {
    std::string text = std::string(kHeader) + "\n";
    for (const CycleReport& r : reports) {
        text += OneLine(r.project) + "\t" + WriteTime(r.ended) + "\t" +
                std::string(r.succeeded ? kSucceeded : kFailed) + "\t" + std::to_string(r.sent) + "\t" +
                std::to_string(r.received) + "\t" + OneLine(r.error) + "\n";
    }
    return text;
}

std::optional<std::vector<CycleReport>> ParseStatusFile(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    if (lines.empty() || lines.front() != kHeader) return std::nullopt;
    if (lines.back().empty()) lines.pop_back();  // the last line's end
    std::vector<CycleReport> reports;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        if (fields.size() != kFields || fields[0].empty() || HasControl(fields[0]) || HasControl(fields[5]))
            return std::nullopt;
        CycleReport r;
        r.project = std::string(fields[0]);
        const auto ended = ReadTime(fields[1]);
        const auto sent = ReadCount(fields[3]);
        const auto received = ReadCount(fields[4]);
        if (!ended || !sent || !received || (fields[2] != kSucceeded && fields[2] != kFailed)) return std::nullopt;
        r.ended = *ended;
        r.succeeded = fields[2] == kSucceeded;
        r.sent = *sent;
        r.received = *received;
        r.error = std::string(fields[5]);
        reports.push_back(std::move(r));
    }
    return reports;
}

std::optional<std::vector<CycleReport>> ReadStatusFile(const std::string& path) {
    platform::File file;
    if (!file.Open(path, platform::FileMode::ReadShared)) return std::nullopt;
    const std::int64_t length = file.Length();
    if (length < 0 || static_cast<std::uint64_t>(length) > kMaxStatusFileBytes) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const std::int64_t n = file.Read(text.data() + got, text.size() - got);
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return ParseStatusFile(text);
}

ClientStatusFile::ClientStatusFile(std::string path, const std::vector<std::string>& projects)
    : path_(std::move(path)) {
    if (auto earlier = ReadStatusFile(path_)) {
        for (CycleReport& r : *earlier)
            if (std::find(projects.begin(), projects.end(), r.project) != projects.end()) reports_.push_back(std::move(r));
    }
}

bool ClientStatusFile::Record(const CycleReport& report) {
    platform::MutexLock lock(mutex_);
    const auto same = std::find_if(reports_.begin(), reports_.end(),
                                   [&report](const CycleReport& r) { return r.project == report.project; });
    if (same != reports_.end()) *same = report;
    else reports_.push_back(report);
    const std::string text = FormatStatusFile(reports_);
    const std::string fresh = path_ + ".new";
    platform::File file;
    bool written = file.Open(fresh, platform::FileMode::CreateWrite) && file.Write(text.data(), text.size());
    file.Close();
    written = written && platform::RenameReplace(fresh, path_);
    if (!written) (void)platform::RemoveFile(fresh);
    return written;
}

}  // namespace quillet::sync
