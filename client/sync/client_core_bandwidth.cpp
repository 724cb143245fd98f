// ClientCore's bandwidth limits: put in force at start-up, on SIGHUP and by the control socket.

#include "client/sync/client_core.h"

#include "client/sync/read_configuration.h"

namespace quillet::sync {

bool ClientCore::SetLimits(const BandwidthLimitsKiB& limits) {
    if (!LimitInRange(limits.uploadKiBps) || !LimitInRange(limits.downloadKiBps)) {
        LogNow(LogLevel::Warning,
               "Bandwidth limits refused (" + DescribeBandwidthLimits(limits) + "): " + LimitRangeText(), Show::Always);
        return false;
    }
    const BandwidthLimitsKiB before = CurrentBandwidthLimits(state_.shared.bandwidth);
    ApplyBandwidthLimits(state_.shared.bandwidth, limits);
    // Unlimited at start-up is the usual case and not worth a line.
    if (limits != before) LogNow(LogLevel::Info, "Bandwidth limits: " + DescribeBandwidthLimits(limits), Show::Always);
    return true;
}

void ClientCore::ReloadBandwidthLimits() {
    std::vector<std::string> refusals;
    const std::optional<BandwidthLimitsKiB> limits = ReadBandwidthLimitsFile(
        ConfigurationFilePath(state_.baseFolder), CurrentBandwidthLimits(state_.shared.bandwidth), refusals);
    for (const std::string& refusal : refusals) LogNow(LogLevel::Warning, refusal, Show::Always);
    if (!limits) return;
    // Whoever sent the signal looks for the answer in the log, changed or not.
    if (*limits == CurrentBandwidthLimits(state_.shared.bandwidth))
        LogNow(LogLevel::Info, "Bandwidth limits unchanged: " + DescribeBandwidthLimits(*limits), Show::Always);
    else
        (void)SetLimits(*limits);
}

}  // namespace quillet::sync
