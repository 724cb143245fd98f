#include "client/app/client_timings.h"

namespace quillet::app {

ClientTimings RealTimings() { return ClientTimings{}; }

ClientTimings ShortTimings() {
    ClientTimings t;
    protocol::Timing& p = t.protocol;
    p.connectTimeoutMs = 1000;
    p.replyTimeoutMs = 3000;          // a sanitizer build of the server answers slowly
    p.prepareTransmitTimeoutMs = 5000;
    p.retryPauseMs = 20;
    p.exchangeEndPauseMs = 1;
    p.sendStallMs = 5000;
    p.loginBackoffBaseMs = 200;
    p.loginBackoffStepMs = 20;
    p.keepAliveTickMs = 50;
    p.keepAlivePassTicks = 4;
    p.keepAliveIdleWaitMs = 3000;
    p.keepAliveStopWaitMs = 2000;
    p.pingTimeoutMs = 1000;
    p.blockHeaderTimeoutMs = 3000;
    p.fileReadyLimitMs = 20000;
    p.lateInputDrainMs = 30;
    p.serverAvailablePollMs = 10;
    p.serverAvailableLimitMs = 20000;

    t.sync.slotPollMs = 10;
    t.sync.slotKeepAlivePolls = 100;
    t.sync.parallelLoginPauseMs = 200;

    sync::CoreTiming& c = t.core;
    c.tickMs = 100;
    c.syncPollMs = 20;
    c.sessionBackOffMs = 200;
    c.sessionBackOffRandomMs = 100;
    c.moreToDoStepMs = 20;
    c.watcherStartPauseMs = 20;
    c.temperaturePollMs = 100;
    c.rescanDonePollMs = 20;
    c.rescanDoneLimitMs = 20000;
    c.shutdownPauseMs = 50;
    c.socketHandOverLimitMs = 3000;
    c.changeSettleMs = 200;
    c.changeRetryMs = 500;
    c.progressFirstMs = 200;
    c.progressEveryMs = 200;
    c.rateWindowMs = 2000;
    return t;
}

}  // namespace quillet::app
