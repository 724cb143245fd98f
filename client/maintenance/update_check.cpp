#include "client/maintenance/update_check.h"

#include "shared/message_table.h"

namespace quillet::maintenance {
namespace {

constexpr int kNewVersionSlot = 51;

}  // namespace

bool IsNewerVersion(std::string_view answer) {
    return VersionCompareNumber(ReadVersionNumber(answer)) > kClientVersionNumber;
}

std::optional<std::string> CheckForUpdate(const WebBodyFetch& fetch, const MessageTable& messages) {
    if (!fetch) return std::nullopt;
    const std::optional<std::string> body = fetch(kAppVersionPath);
    if (!body || !IsNewerVersion(*body)) return std::nullopt;
    return messages[kNewVersionSlot];
}

}  // namespace quillet::maintenance
