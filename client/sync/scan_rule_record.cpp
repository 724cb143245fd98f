#include "client/sync/scan_rule_record.h"

#include "platform/file.h"
#include "platform/file_mode.h"
#include "protocol/server_scan.h"

namespace quillet::sync {
namespace {

constexpr std::string_view kPlainWord = "plain";
constexpr std::string_view kWiderWord = "empty-and-dot-files";
// Longer than either word with its line end; a larger file is not one of ours.
constexpr std::size_t kLargestText = 32;

}  // namespace

scan::ScanRule SessionScanRule(const protocol::ServerConnection& connection) {
    return protocol::EmptyAndDotFilesInForce(connection) ? scan::ScanRule::EmptyAndDotFiles : scan::ScanRule::Plain;
}

std::string ScanRuleText(scan::ScanRule rule) {
    return std::string(rule == scan::ScanRule::EmptyAndDotFiles ? kWiderWord : kPlainWord) + "\n";
}

scan::ScanRule ParseScanRuleText(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text == kWiderWord ? scan::ScanRule::EmptyAndDotFiles : scan::ScanRule::Plain;
}

scan::ScanRule ReadScanRuleFile(const std::string& path) {
    platform::File file;
    if (!file.Open(path, platform::FileMode::ReadShared)) return scan::ScanRule::Plain;
    char text[kLargestText + 1];
    std::size_t total = 0;
    for (;;) {
        const std::int64_t n = file.Read(text + total, sizeof text - total);
        if (n < 0) return scan::ScanRule::Plain;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        if (total > kLargestText) return scan::ScanRule::Plain;
    }
    return ParseScanRuleText(std::string_view(text, total));
}

bool WriteScanRuleFile(const std::string& path, scan::ScanRule rule) {
    return platform::WritePrivateFile(path, ScanRuleText(rule));
}

}  // namespace quillet::sync
