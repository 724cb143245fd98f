#include "client/sync/client_status_file.h"

#include "platform/file.h"
#include "platform/file_system.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <tuple>

namespace quillet::sync {
namespace {

constexpr std::string_view kHeaderV1 = "QuilletClientStatus\t1";
constexpr std::string_view kHeaderV2 = "QuilletClientStatus\t2\t";
constexpr std::string_view kSucceeded = "succeeded";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kPaused = "paused";
constexpr std::string_view kNone = "none";
constexpr std::string_view kRunning = "running";
constexpr std::string_view kNoTime = "-";
constexpr std::size_t kFieldsV1 = 6;
constexpr std::size_t kFieldsV2 = 22;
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

// "-" or a time; false when it is neither.
bool ReadOptionalTime(std::string_view text, std::optional<platform::LocalTime>& out) {
    if (text == kNoTime) {
        out.reset();
        return true;
    }
    out = ReadTime(text);
    return out.has_value();
}

std::optional<std::int32_t> ReadCount(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > kMaxCount) return std::nullopt;
    return value;
}

bool ReadCounts(const std::vector<std::string_view>& fields, std::size_t at, TransferCounts& out) {
    const auto s = ReadCount(fields[at]), r = ReadCount(fields[at + 1]), d = ReadCount(fields[at + 2]),
               c = ReadCount(fields[at + 3]);
    if (!s || !r || !d || !c) return false;
    out = {*s, *r, *d, *c};
    return true;
}

std::string WriteTime(const platform::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string WriteOptionalTime(const std::optional<platform::LocalTime>& t) {
    return t ? WriteTime(*t) : std::string(kNoTime);
}

std::string WriteCounts(const TransferCounts& c, char separator) {
    return std::to_string(c.sent) + separator + std::to_string(c.received) + separator + std::to_string(c.deleted) +
           separator + std::to_string(c.conflicts);
}

std::optional<ProjectHistory> ReadLineV1(const std::vector<std::string_view>& fields) {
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
    ProjectHistory h;
    h.project = r.project;
    AddCycle(h, r);
    h.sinceStart = {};
    return h;
}

std::optional<ProjectHistory> ReadLineV2(const std::vector<std::string_view>& fields) {
    ProjectHistory h;
    h.project = std::string(fields[0]);
    std::optional<platform::LocalTime> ended;
    if (!ReadOptionalTime(fields[1], ended)) return std::nullopt;
    const std::string_view result = fields[2];
    if (ended.has_value() == (result == kNone)) return std::nullopt;
    if (ended) {
        if (result != kSucceeded && result != kFailed && result != kPaused) return std::nullopt;
        CycleReport r;
        r.project = h.project;
        r.ended = *ended;
        r.succeeded = result == kSucceeded;
        r.paused = result == kPaused;
        TransferCounts counts;
        if (!ReadCounts(fields, 3, counts)) return std::nullopt;
        r.sent = counts.sent;
        r.received = counts.received;
        r.deleted = counts.deleted;
        r.conflicts = counts.conflicts;
        r.error = std::string(fields[7]);
        h.last = std::move(r);
    } else if (fields[3] != "0" || fields[4] != "0" || fields[5] != "0" || fields[6] != "0" || !fields[7].empty()) {
        return std::nullopt;
    }
    if (!ReadOptionalTime(fields[8], h.lastSuccess) || !ReadOptionalTime(fields[9], h.lastTransferAt) ||
        !ReadCounts(fields, 10, h.lastTransfer) || !ReadOptionalTime(fields[14], h.lastErrorAt))
        return std::nullopt;
    h.lastError = std::string(fields[15]);
    if (!fields[16].empty()) {
        const std::vector<std::string_view> entries = Split(fields[16], ';');
        if (entries.size() > kRecentCycles) return std::nullopt;
        for (std::string_view entry : entries) {
            const std::vector<std::string_view> counts = Split(entry, ',');
            TransferCounts c;
            if (counts.size() != 4 || !ReadCounts(counts, 0, c)) return std::nullopt;
            h.recent.push_back(c);
        }
    }
    if (!ReadCounts(fields, 17, h.sinceStart)) return std::nullopt;
    if (fields[21] != kPaused && fields[21] != kRunning) return std::nullopt;
    h.paused = fields[21] == kPaused;
    return h;
}

std::string_view ResultText(const CycleReport& r) {
    switch (r.Outcome()) {
        case CycleOutcome::Succeeded: return kSucceeded;
        case CycleOutcome::Paused: return kPaused;
        case CycleOutcome::Failed: break;
    }
    return kFailed;
}

}  // namespace

void TransferCounts::Add(const TransferCounts& o) {
    const auto sum = [](std::int32_t a, std::int32_t b) { return std::min<std::int64_t>(std::int64_t{a} + b, kMaxCount); };
    sent = static_cast<std::int32_t>(sum(sent, o.sent));
    received = static_cast<std::int32_t>(sum(received, o.received));
    deleted = static_cast<std::int32_t>(sum(deleted, o.deleted));
    conflicts = static_cast<std::int32_t>(sum(conflicts, o.conflicts));
}

bool SameTime(const platform::LocalTime& a, const platform::LocalTime& b) {
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) ==
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

bool CycleReport::operator==(const CycleReport& o) const {
    return project == o.project && SameTime(ended, o.ended) && succeeded == o.succeeded && paused == o.paused &&
           Counts() == o.Counts() && error == o.error;
}

TransferCounts ProjectHistory::RecentTotal() const {
    TransferCounts total;
    for (const TransferCounts& c : recent) total.Add(c);
    return total;
}

bool ProjectHistory::operator==(const ProjectHistory& o) const {
    const auto sameOptional = [](const std::optional<platform::LocalTime>& a, const std::optional<platform::LocalTime>& b) {
        return a.has_value() == b.has_value() && (!a || SameTime(*a, *b));
    };
    return project == o.project && last == o.last && sameOptional(lastSuccess, o.lastSuccess) &&
           sameOptional(lastTransferAt, o.lastTransferAt) && lastTransfer == o.lastTransfer &&
           sameOptional(lastErrorAt, o.lastErrorAt) && lastError == o.lastError && recent == o.recent &&
           sinceStart == o.sinceStart && paused == o.paused;
}

bool StatusFileContent::operator==(const StatusFileContent& o) const {
    return clientStarted.has_value() == o.clientStarted.has_value() &&
           (!clientStarted || SameTime(*clientStarted, *o.clientStarted)) && projects == o.projects;
}

void AddCycle(ProjectHistory& h, const CycleReport& report) {
    h.last = report;
    const TransferCounts counts = report.Counts();
    if (report.succeeded) h.lastSuccess = report.ended;
    // A cycle with nothing to do leaves the last one that did something in view.
    if (counts.Any()) {
        h.lastTransferAt = report.ended;
        h.lastTransfer = counts;
        h.recent.push_back(counts);
        if (h.recent.size() > kRecentCycles) h.recent.erase(h.recent.begin());
    }
    if (report.Outcome() == CycleOutcome::Failed) {
        h.lastErrorAt = report.ended;
        h.lastError = report.error;
    }
    h.sinceStart.Add(counts);
}

std::string StatusFilePath(const std::string& baseFolder) {
    return baseFolder + platform::kPathSeparator + "Config" + platform::kPathSeparator + "ClientStatus.txt";
}

std::string FormatStatusFile(const StatusFileContent& content) {
    std::string text = std::string(kHeaderV2) + WriteOptionalTime(content.clientStarted) + "\n";
    for (const ProjectHistory& h : content.projects) {
        text += OneLine(h.project) + "\t";
        if (h.last) {
            text += WriteTime(h.last->ended) + "\t" + std::string(ResultText(*h.last)) + "\t" +
                    WriteCounts(h.last->Counts(), '\t') + "\t" + OneLine(h.last->error);
        } else {
            text += std::string(kNoTime) + "\t" + std::string(kNone) + "\t0\t0\t0\t0\t";
        }
        text += "\t" + WriteOptionalTime(h.lastSuccess) + "\t" + WriteOptionalTime(h.lastTransferAt) + "\t" +
                WriteCounts(h.lastTransfer, '\t') + "\t" + WriteOptionalTime(h.lastErrorAt) + "\t" +
                OneLine(h.lastError) + "\t";
        for (std::size_t i = 0; i < h.recent.size(); ++i) text += (i > 0 ? ";" : "") + WriteCounts(h.recent[i], ',');
        text += "\t" + WriteCounts(h.sinceStart, '\t') + "\t" + std::string(h.paused ? kPaused : kRunning) + "\n";
    }
    return text;
}

std::optional<StatusFileContent> ParseStatusFile(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    if (lines.empty()) return std::nullopt;
    StatusFileContent content;
    std::size_t fieldCount = 0;
    if (lines.front() == kHeaderV1) {
        fieldCount = kFieldsV1;
    } else if (lines.front().substr(0, kHeaderV2.size()) == kHeaderV2) {
        fieldCount = kFieldsV2;
        if (!ReadOptionalTime(lines.front().substr(kHeaderV2.size()), content.clientStarted)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (lines.back().empty()) lines.pop_back();  // the last line's end
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        if (fields.size() != fieldCount || fields[0].empty()) return std::nullopt;
        for (std::string_view field : fields)
            if (HasControl(field)) return std::nullopt;
        std::optional<ProjectHistory> h = fieldCount == kFieldsV1 ? ReadLineV1(fields) : ReadLineV2(fields);
        if (!h) return std::nullopt;
        content.projects.push_back(std::move(*h));
    }
    return content;
}

std::optional<StatusFileContent> ReadStatusFile(const std::string& path) {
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

ClientStatusFile::ClientStatusFile(std::string path, const std::vector<std::string>& projects,
                                   const platform::LocalTime& started)
    : path_(std::move(path)) {
    content_.clientStarted = started;
    if (auto earlier = ReadStatusFile(path_)) {
        for (ProjectHistory& h : earlier->projects) {
            if (std::find(projects.begin(), projects.end(), h.project) == projects.end()) continue;
            h.sinceStart = {};
            content_.projects.push_back(std::move(h));
        }
    }
}

ProjectHistory& ClientStatusFile::EntryOf(const std::string& project) {
    const auto same = std::find_if(content_.projects.begin(), content_.projects.end(),
                                   [&project](const ProjectHistory& h) { return h.project == project; });
    if (same != content_.projects.end()) return *same;
    content_.projects.push_back(ProjectHistory{});
    content_.projects.back().project = project;
    return content_.projects.back();
}

bool ClientStatusFile::Record(const CycleReport& report) {
    platform::MutexLock lock(mutex_);
    AddCycle(EntryOf(report.project), report);
    return Write();
}

bool ClientStatusFile::SetPaused(const std::string& project, bool paused) {
    platform::MutexLock lock(mutex_);
    EntryOf(project).paused = paused;
    return Write();
}

StatusFileContent ClientStatusFile::Content() const {
    platform::MutexLock lock(mutex_);
    return content_;
}

bool ClientStatusFile::Write() {
    const std::string text = FormatStatusFile(content_);
    const std::string fresh = path_ + ".new";
    platform::File file;
    bool written = file.Open(fresh, platform::FileMode::CreateWrite) && file.Write(text.data(), text.size());
    file.Close();
    written = written && platform::RenameReplace(fresh, path_);
    if (!written) (void)platform::RemoveFile(fresh);
    return written;
}

}  // namespace quillet::sync
