#include "client/sync/ignore_file.h"

#include "platform/file.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"

#include <string_view>

namespace quillet::sync {
namespace {

// The note's first line: which defaults were in force, or that the file was refused.
constexpr std::string_view kWithDefaults = "editor-temp-files\n";
constexpr std::string_view kWithoutDefaults = "patterns-only\n";
constexpr std::string_view kRefused = "refused\n";

// The file's bytes up to one beyond limit (so that a larger file shows as such); nullopt when it
// cannot be read.
std::optional<std::string> ReadBounded(const std::string& path, std::size_t limit) {
    platform::File file;
    if (!file.Open(path, platform::FileMode::ReadShared)) return std::nullopt;
    std::string bytes(limit + 1, '\0');
    std::size_t total = 0;
    while (total < bytes.size()) {
        const std::int64_t n = file.Read(bytes.data() + total, bytes.size() - total);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    bytes.resize(total);
    return bytes;
}

std::shared_ptr<const scan::IgnoreRules> Everything() {
    return std::make_shared<const scan::IgnoreRules>(scan::IgnoreRules::AllButTheIgnoreFile());
}

}  // namespace

IgnoreInForce ReadIgnoreFile(const std::string& rootFolder, bool editorTempFiles) {
    IgnoreInForce in;
    const std::string path = rootFolder + platform::kPathSeparator + std::string(scan::kIgnoreFileName);
    const auto status = platform::StatusOf(path);
    std::string text;
    if (status && status->isRegular) {
        auto bytes = ReadBounded(path, scan::IgnoreRules::kMaxFileBytes);
        if (!bytes) {
            in.unreadable = true;
            in.rules = Everything();
            in.note = std::string(kRefused);
            return in;
        }
        text = std::move(*bytes);
    }
    auto parsed = scan::IgnoreRules::Parse(text, editorTempFiles);
    if (!parsed.rules) {
        in.refused = parsed.error;
        in.rules = Everything();
        in.note = std::string(kRefused);
        return in;
    }
    in.rules = std::make_shared<const scan::IgnoreRules>(std::move(*parsed.rules));
    in.note = std::string(editorTempFiles ? kWithDefaults : kWithoutDefaults) + text;
    return in;
}

std::shared_ptr<const scan::IgnoreRules> ReadIgnoreNote(const std::string& path) {
    if (!platform::Exists(path)) return std::make_shared<const scan::IgnoreRules>();
    const auto bytes = ReadBounded(path, scan::IgnoreRules::kMaxFileBytes + kWithDefaults.size());
    if (!bytes) return Everything();
    const std::string_view text(*bytes);
    const bool with = text.starts_with(kWithDefaults);
    if (!with && !text.starts_with(kWithoutDefaults)) return Everything();  // refused, or not ours
    auto parsed = scan::IgnoreRules::Parse(text.substr(with ? kWithDefaults.size() : kWithoutDefaults.size()), with);
    if (!parsed.rules) return Everything();
    return std::make_shared<const scan::IgnoreRules>(std::move(*parsed.rules));
}

bool WriteIgnoreNote(const std::string& path, const std::string& note) { return platform::WritePrivateFile(path, note); }

}  // namespace quillet::sync
