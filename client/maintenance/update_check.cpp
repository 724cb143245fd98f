#include "client/maintenance/update_check.h"

#include "shared/message_table.h"

#include <cmath>

namespace quillet::maintenance {
namespace {

constexpr int kNewVersionSlot = 51;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

double ReadVersionNumber(std::string_view answer) {
    std::size_t i = 0;
    while (i < answer.size() && IsBlank(answer[i])) ++i;
    double value = 0;
    for (; i < answer.size() && IsDigit(answer[i]); ++i) value = value * 10 + (answer[i] - '0');
    if (i < answer.size() && answer[i] == '.') {
        double scale = 0.1;
        for (++i; i < answer.size() && IsDigit(answer[i]); ++i, scale /= 10) value += (answer[i] - '0') * scale;
    }
    return value;
}

bool IsNewerVersion(std::string_view answer) {
    // Compared as a floating-point number: a published text of many digits cannot overflow an int.
    return std::floor((ReadVersionNumber(answer) + 0.005) * 100) > kClientVersionNumber;
}

std::optional<std::string> CheckForUpdate(const WebBodyFetch& fetch, const MessageTable& messages) {
    if (!fetch) return std::nullopt;
    const std::optional<std::string> body = fetch(kAppVersionPath);
    if (!body || !IsNewerVersion(*body)) return std::nullopt;
    return messages[kNewVersionSlot];
}

}  // namespace quillet::maintenance
