#include "client/sync/sync_record.h"

#include "platform/file.h"
#include "platform/file_system.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quillet::sync {
namespace {

constexpr std::string_view kHeader = "QuilletSyncRecord 1";
constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr std::size_t kFields = 9;
constexpr std::size_t kWritePiece = 64 * 1024;

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char ch : text) {
        switch (ch) {
            case '%': out += "%25"; break;
            case '\t': out += "%09"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += ch; break;
        }
    }
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const std::string_view code = text.substr(i + 1, 2);
        if (code == "25") out += '%';
        else if (code == "09") out += '\t';
        else if (code == "0D") out += '\r';
        else if (code == "0A") out += '\n';
        else return std::nullopt;
        i += 2;
    }
    return out;
}

template <typename T>
bool ReadNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

void AppendLine(std::string& out, std::string_view folder, std::string_view name, const SyncedState& s) {
    AppendEscaped(out, folder);
    out += '\t';
    AppendEscaped(out, name);
    for (const std::int64_t n : {s.local.size, s.local.modifiedNanos, s.local.changedNanos}) {
        out += '\t';
        out += std::to_string(n);
    }
    out += '\t';
    out += std::to_string(s.local.fileId);
    out += '\t';
    out += std::to_string(s.recordedAt);
    out += '\t';
    out += std::to_string(s.serverTime);
    out += '\t';
    out += std::to_string(s.serverSize);
    out += '\n';
}

// One entry line; nullopt when any field is missing, extra or not what it must be.
std::optional<SyncRecord::Pending> ParseLine(std::string_view line) {
    std::string_view fields[kFields];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        if (count == kFields) return std::nullopt;
        fields[count++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != kFields) return std::nullopt;
    SyncRecord::Pending entry;
    auto folder = Unescaped(fields[0]);
    auto name = Unescaped(fields[1]);
    if (!folder || !name || folder->empty() || name->empty() || folder->find('\0') != std::string::npos ||
        name->find('\0') != std::string::npos)
        return std::nullopt;
    entry.folder = std::move(*folder);
    entry.name = std::move(*name);
    SyncedState& s = entry.state;
    if (!ReadNumber(fields[2], s.local.size) || !ReadNumber(fields[3], s.local.modifiedNanos) ||
        !ReadNumber(fields[4], s.local.changedNanos) || !ReadNumber(fields[5], s.local.fileId) ||
        !ReadNumber(fields[6], s.recordedAt) || !ReadNumber(fields[7], s.serverTime) ||
        !ReadNumber(fields[8], s.serverSize))
        return std::nullopt;
    if (s.local.size < 0 || s.serverSize < -1) return std::nullopt;
    return entry;
}

// Calls take for every line of text (without its line end); false at the first bad line.
template <typename Take>
bool ForEachLine(std::string_view text, Take take) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;  // a line cut short: the write broke off
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!take(line)) return false;
    }
    return true;
}

// The whole file; nullopt when it cannot be read, an empty text when it is not there.
std::optional<std::string> ReadAll(const std::string& path) {
    if (!platform::Exists(path)) return std::string();
    platform::File file;
    if (!file.Open(path, platform::FileMode::ReadShared)) return std::nullopt;
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const std::int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool Unsettled(const SyncedState& state) {
    const std::int64_t second = state.local.modifiedNanos >= 0 ? state.local.modifiedNanos / kNanosPerSecond
                                                               : -((-state.local.modifiedNanos) / kNanosPerSecond) - 1;
    return second >= state.recordedAt;
}

std::string SyncRecord::Key(std::string_view folder, std::string_view name) {
    std::string key;
    key.reserve(folder.size() + name.size() + 1);
    key.append(folder);
    key += '\0';  // a name never holds it
    key.append(name);
    return key;
}

std::optional<SyncRecord> SyncRecord::Parse(std::string_view text, std::string_view pending) {
    SyncRecord record;
    if (!text.empty()) {
        if (text.substr(0, kHeader.size()) != kHeader || text.substr(kHeader.size(), 1) != "\n") return std::nullopt;
        text.remove_prefix(kHeader.size() + 1);
        const bool read = ForEachLine(text, [&record](std::string_view line) {
            auto entry = ParseLine(line);
            if (!entry) return false;
            record.entries_[Key(entry->folder, entry->name)] = entry->state;
            return true;
        });
        if (!read) return std::nullopt;
    }
    // A pending note cut short by a kill is only the last line: the notes before it still count.
    (void)ForEachLine(pending, [&record](std::string_view line) {
        const std::string_view kind = line.substr(0, 2);
        if (kind != "U\t" && kind != "D\t") return false;
        auto entry = ParseLine(line.substr(2));
        if (!entry) return false;
        entry->download = kind[0] == 'D';
        record.pending_.push_back(std::move(*entry));
        return true;
    });
    return record;
}

std::optional<SyncRecord> SyncRecord::Load(const std::string& path, const std::string& pendingPath) {
    const std::optional<std::string> text = ReadAll(path);
    if (!text) return std::nullopt;
    const std::optional<std::string> pending = ReadAll(pendingPath);
    return Parse(*text, pending ? std::string_view(*pending) : std::string_view());
}

template <typename Sink>
void SyncRecord::WriteLines(Sink& sink) const {
    std::string out(kHeader);
    out += '\n';
    // In path order: the same record always reads the same.
    std::vector<const std::pair<const std::string, SyncedState>*> sorted;
    sorted.reserve(entries_.size());
    for (const auto& entry : entries_) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : sorted) {
        const std::string_view key = entry->first;
        const std::size_t split = key.find('\0');
        AppendLine(out, key.substr(0, split), key.substr(split + 1), entry->second);
        if (out.size() >= kWritePiece && !sink(out)) return;
    }
    (void)sink(out);
}

std::string SyncRecord::Text() const {
    std::string all;
    auto collect = [&all](std::string& piece) {
        all += piece;
        piece.clear();
        return true;
    };
    WriteLines(collect);
    return all;
}

bool SyncRecord::Save(const std::string& path, const std::string& pendingPath) {
    const std::string part = path + ".part";
    bool written = false;
    {
        platform::File file;
        written = file.Open(part, platform::FileMode::CreateWrite);
        // Written in pieces: a record of many files is never held twice in memory.
        auto write = [&file, &written](std::string& piece) {
            written = written && file.Write(piece.data(), piece.size());
            piece.clear();
            return written;
        };
        if (written) WriteLines(write);
    }
    if (!written || !platform::RenameReplace(part, path)) {
        (void)platform::RemoveFile(part);
        return false;
    }
    if (pending_.empty()) (void)platform::RemoveFile(pendingPath);
    changed_ = false;
    return true;
}

void SyncRecord::AddPending(Pending pending) {
    unwritten_ += pending.download ? "D\t" : "U\t";
    AppendLine(unwritten_, pending.folder, pending.name, pending.state);
    pending_.push_back(std::move(pending));
}

bool SyncRecord::FlushPending(const std::string& pendingPath) {
    if (unwritten_.empty()) return true;
    platform::File file;
    const bool written = file.Open(pendingPath, platform::FileMode::Append) && file.Write(unwritten_.data(), unwritten_.size());
    unwritten_.clear();
    return written;
}

const SyncedState* SyncRecord::Find(std::string_view folder, std::string_view name) const {
    const auto it = entries_.find(Key(folder, name));
    return it == entries_.end() ? nullptr : &it->second;
}

void SyncRecord::Set(std::string_view folder, std::string_view name, const SyncedState& state) {
    SyncedState& slot = entries_[Key(folder, name)];
    if (slot == state) return;
    slot = state;
    changed_ = true;
}

void SyncRecord::Erase(std::string_view folder, std::string_view name) {
    if (entries_.erase(Key(folder, name)) > 0) changed_ = true;
}

void SyncRecord::EraseIf(const std::function<bool(std::string_view, std::string_view)>& remove) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        const std::string_view key = it->first;
        const std::size_t split = key.find('\0');
        if (remove(key.substr(0, split), key.substr(split + 1))) {
            it = entries_.erase(it);
            changed_ = true;
        } else {
            ++it;
        }
    }
}

}  // namespace quillet::sync
