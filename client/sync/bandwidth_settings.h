#pragma once
// The client's bandwidth limits: General/MaxUploadKiBps and MaxDownloadKiBps of the configuration
// (KiB per second, 0: none), read at start-up and again while the client runs (SIGHUP, the
// control socket), and put into the process's byte budgets that every socket draws from.

#include "protocol/bandwidth_limits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class CXmlFile;

namespace sync {

// The most a limit may be (about 10 GB/s) and the least but none: below it one 64 000-byte block
// would take longer than the server waits for a reply to be taken.
inline constexpr std::int64_t kMostKiBps = 10'000'000;
inline constexpr std::int64_t kLeastKiBps = 16;

struct BandwidthLimitsKiB {
    std::int64_t uploadKiBps = 0;    // 0: no limit
    std::int64_t downloadKiBps = 0;  // 0: no limit
    friend bool operator==(const BandwidthLimitsKiB&, const BandwidthLimitsKiB&) = default;
};

// 0, or kLeastKiBps to kMostKiBps.
[[nodiscard]] bool LimitInRange(std::int64_t kiBps);
// The range for a refusal line: "0 (no limit) or 16 to 10000000 KiB/s".
[[nodiscard]] std::string LimitRangeText();

// A limit as the configuration writes it: digits, 0 or kLeastKiBps to kMostKiBps; nullopt for
// anything else (a sign, a fraction, text, a number out of range).
[[nodiscard]] std::optional<std::int64_t> ParseLimitKiBps(std::string_view text);

// The two values of the General element; a missing or empty one is 0, a refused one keeps its
// value of current and adds a line naming it, its text and the range to refusals.
[[nodiscard]] BandwidthLimitsKiB ReadBandwidthLimits(const CXmlFile& xml, const BandwidthLimitsKiB& current,
                                                     std::vector<std::string>& refusals);

// The same from the configuration file; nullopt (with a line in refusals) when it cannot be loaded.
[[nodiscard]] std::optional<BandwidthLimitsKiB> ReadBandwidthLimitsFile(const std::string& configurationPath,
                                                                        const BandwidthLimitsKiB& current,
                                                                        std::vector<std::string>& refusals);

// Puts limits into the byte budgets; any thread. Waiting transfers see them at once.
void ApplyBandwidthLimits(protocol::BandwidthLimits& budgets, const BandwidthLimitsKiB& limits);
// What budgets hold now, in KiB per second.
[[nodiscard]] BandwidthLimitsKiB CurrentBandwidthLimits(const protocol::BandwidthLimits& budgets);

// "upload 512 KiB/s, download none": for the log line that reports the limits in force.
[[nodiscard]] std::string DescribeBandwidthLimits(const BandwidthLimitsKiB& limits);

}  // namespace sync
}  // namespace quillet
