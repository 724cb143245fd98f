#pragma once
// What every project's threads borrow from the client core. Everything must outlive the threads.

#include "client/sync/client_message_sink.h"
#include "client/sync/client_state.h"
#include "client/sync/core_timing.h"
#include "client/sync/cycle_report.h"
#include "client/sync/local_clock.h"
#include "client/sync/sync_timing.h"
#include "protocol/timing.h"

namespace quillet {
class MessageTable;
class ProjectRecord;
struct SiteSettings;
}  // namespace quillet

namespace quillet::sync {

class WebExchangeTransfers;

// Told on the sync thread when a project's cycle (with its more-to-do repeats) has ended.
class CycleObserver {
public:
    virtual ~CycleObserver() = default;
    // report.succeeded: every scan and session of the cycle succeeded.
    virtual void CycleEnded(ProjectRecord& project, const CycleReport& report) = 0;
};

struct ProjectEnvironment {
    ClientState& state;
    ClientMessageSink& sink;
    const protocol::Timing& protocolTiming;
    const SyncTiming& syncTiming;
    const CoreTiming& coreTiming;
    const MessageTable& messages;
    const SiteSettings& site;
    const LocalClock& clock;
    CycleObserver* observer = nullptr;
    // The web-exchange way of transfers; set at start-up, before any project thread starts.
    WebExchangeTransfers* webExchange = nullptr;
    // Whether a change in a project root starts its cycle (not for a run of one cycle only).
    bool watchChanges = false;
};

}  // namespace quillet::sync
