#pragma once
// The scan rule of a project's scans. The client scans before it logs in, so it scans by the rule
// the server gave in its last session, kept per project in the Config folder; when the session's
// rule differs, the scan is made again before anything is compared.

#include "scan/scan_rule.h"

#include <string>
#include <string_view>

namespace quillet::protocol {
class ServerConnection;
}

namespace quillet::sync {

// The rule of the connection's session: the wider one only when the server answered the feature.
[[nodiscard]] scan::ScanRule SessionScanRule(const protocol::ServerConnection& connection);

// The file's text: one word and a line end ("plain" or "empty-and-dot-files"). The reader takes
// exactly that (the line end optional); anything else, or no file, is the plain rule, which a
// session then corrects.
[[nodiscard]] std::string ScanRuleText(scan::ScanRule rule);
[[nodiscard]] scan::ScanRule ParseScanRuleText(std::string_view text);
[[nodiscard]] scan::ScanRule ReadScanRuleFile(const std::string& path);
[[nodiscard]] bool WriteScanRuleFile(const std::string& path, scan::ScanRule rule);

}  // namespace quillet::sync
