#include "client/sync/bandwidth_settings.h"

#include "shared/xml_file.h"

namespace quillet::sync {
namespace {

constexpr std::int64_t kBytesPerKiB = 1024;

// One of the two values: 0 when absent, the current one (and a refusal line) when bad.
std::int64_t ReadLimit(const CXmlFile& xml, const char* name, std::int64_t current,
                       std::vector<std::string>& refusals) {
    const std::string text = xml.GetValue({"QuilletClient_Config", "General"}, name);
    if (text.empty()) return 0;
    if (const std::optional<std::int64_t> value = ParseLimitKiBps(text)) return *value;
    refusals.push_back(std::string(name) + " '" + text + "' refused, " + LimitRangeText() + "; " +
                       (current == 0 ? std::string("no limit") : std::to_string(current) + " KiB/s") + " stays");
    return current;
}

std::string DescribeOne(std::int64_t kiBps) { return kiBps == 0 ? "none" : std::to_string(kiBps) + " KiB/s"; }

}  // namespace

bool LimitInRange(std::int64_t kiBps) { return kiBps == 0 || (kiBps >= kLeastKiBps && kiBps <= kMostKiBps); }

std::string LimitRangeText() {
    return "0 (no limit) or " + std::to_string(kLeastKiBps) + " to " + std::to_string(kMostKiBps) + " KiB/s";
}

std::optional<std::int64_t> ParseLimitKiBps(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, last - first + 1);
    // More digits than the largest value has cannot be in range, and would overflow.
    if (text.size() > 8) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (!LimitInRange(value)) return std::nullopt;
    return value;
}

BandwidthLimitsKiB ReadBandwidthLimits(const CXmlFile& xml, const BandwidthLimitsKiB& current,
                                       std::vector<std::string>& refusals) {
    return {ReadLimit(xml, "MaxUploadKiBps", current.uploadKiBps, refusals),
            ReadLimit(xml, "MaxDownloadKiBps", current.downloadKiBps, refusals)};
}

std::optional<BandwidthLimitsKiB> ReadBandwidthLimitsFile(const std::string& configurationPath,
                                                          const BandwidthLimitsKiB& current,
                                                          std::vector<std::string>& refusals) {
    CXmlFile xml;
    if (!xml.Load(configurationPath)) {
        refusals.push_back("bandwidth limits not read again: cannot read " + configurationPath);
        return std::nullopt;
    }
    return ReadBandwidthLimits(xml, current, refusals);
}

void ApplyBandwidthLimits(protocol::BandwidthLimits& budgets, const BandwidthLimitsKiB& limits) {
    budgets.upload.SetRate(static_cast<std::uint64_t>(limits.uploadKiBps) * kBytesPerKiB);
    budgets.download.SetRate(static_cast<std::uint64_t>(limits.downloadKiBps) * kBytesPerKiB);
}

BandwidthLimitsKiB CurrentBandwidthLimits(const protocol::BandwidthLimits& budgets) {
    return {static_cast<std::int64_t>(budgets.upload.Rate()) / kBytesPerKiB,
            static_cast<std::int64_t>(budgets.download.Rate()) / kBytesPerKiB};
}

std::string DescribeBandwidthLimits(const BandwidthLimitsKiB& limits) {
    return "upload " + DescribeOne(limits.uploadKiBps) + ", download " + DescribeOne(limits.downloadKiBps);
}

}  // namespace quillet::sync
