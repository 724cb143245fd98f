#pragma once
// The durations of the client core: its timer, the project threads and the session steps that
// are not the protocol's. The values are those of the real client; tests pass a shortened copy.

namespace quillet::sync {

struct CoreTiming {
    int tickMs = 1000;                   // the one timer
    int syncPollMs = 100;                // sync thread waits and sync-running polls
    int sessionBackOffMs = 2000;         // after the sync-running flag was seen free ...
    int sessionBackOffRandomMs = 1000;   // ... plus up to this much at random
    int syncRunningWaitLimitMs = 3600000;  // waiting for another project's session, at most
    int moreToDoPauseSteps = 60;         // before the next cycle of a project with more to do ...
    int moreToDoStepMs = 1000;           // ... in steps of this
    int watcherStartPauseMs = 300;       // the sync thread waits for the watcher's start, at most
    int temperaturePollMs = 1000;        // the temperature watcher's period
    int threadStopWaitMs = 60000;        // per thread at stop
    int rescanDoneFirstPollMs = 2;       // "Rescan Server Done", doubling ...
    int rescanDonePollMs = 100;          // ... up to this period
    int rescanDoneLimitMs = 3600000;     // the server's rescan, at most
    int shutdownPauseMs = 1000;          // transfer threads still ending at shutdown, at most
    int socketHandOverLimitMs = 10000;   // a sync thread's wait for its replaced socket
    int failedRetryFirstSeconds = 30;    // the next cycle after a failed one, doubling to the interval
    int changeSettleMs = 2000;           // quiet time in a project root before a change starts a cycle
    int changeRetryMs = 60000;           // between tries to watch a root that could not be watched
    int progressFirstMs = 5000;          // a session runs this long before its first progress line ...
    int progressEveryMs = 5000;          // ... and then one follows this often
    int rateWindowMs = 10000;            // the transfer rate is measured over this last stretch
    int controlRequestReadMs = 2000;     // the control socket: a request, from the connection on
    int controlAnswerWaitMs = 10000;     // ... the client's answer to it
};

}  // namespace quillet::sync
