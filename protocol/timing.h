#pragma once
// Every duration the protocol layer knows, with the values of the real protocol. Tests pass a
// shortened copy; nothing else in protocol/ holds a duration.

namespace quillet::protocol {

struct Timing {
    int connectTimeoutMs = 5000;          // ConnectTo
    int replyTimeoutMs = 5000;            // ordinary replies (doubled via the relay)
    int prepareTransmitTimeoutMs = 15000; // "PrepareTransmitFile"
    int retryPauseMs = 200;               // between the two attempts of an exchange
    int exchangeEndPauseMs = 5;           // at the end of an exchange without a valid reply ...
    // ... except the block exchanges of an upload: the server has answered already, and 5 ms
    // per 64000-byte block would be most of an upload's time on a fast link.
    int uploadBlockEndPauseMs = 0;
    int sendStallMs = 60000;              // a send that cannot move a byte for this long fails
    int loginBackoffBaseMs = 10000;       // after a failed login: base ...
    int loginBackoffStepMs = 1000;        // ... plus 0 to 10 random steps
    int keepAliveTickMs = 1000;           // the keep-alive thread checks stop this often
    int keepAlivePassTicks = 6;           // ticks between two keep-alive passes
    int keepAliveIdleWaitMs = 10000;      // worker's wait for the keep-alive thread to go idle ...
    int keepAliveIdlePollMs = 100;        // ... looking at shutdown this often
    int keepAliveStopWaitMs = 5000;       // tear-down's wait for the keep-alive thread
    int pingTimeoutMs = 5000;             // "Ping" reply (doubled via the relay)
    int blockHeaderTimeoutMs = 5000;      // header of a download block (doubled via the relay)
    int remoteBlockHeaderTimeoutMs = 2000;// the same in the server-remote program
    int remoteReplyTimeoutMs = 5000;      // server-remote replies
    int remoteBodyTimeoutMs = 500;        // body of a variable server-remote reply
    int fileReadyLimitMs = 5400000;       // "FileReadyForTX" polling before a download gives up
    int remoteLogsReadyLimitMs = 900000;  // the same for the server logs
    int lateInputDrainMs = 2000;          // reads that throw away late input
    // "still preparing" frames instead of a block, or late bytes that keep coming, are taken for
    // at most this long (the longest wait the protocol names anywhere)
    int blockBusyLimitMs = 3600000;
    int serverAvailableFirstPollMs = 2;   // "ServerAvailable" after an upload, doubling ...
    int serverAvailablePollMs = 100;      // ... up to this period ...
    int serverAvailableLimitMs = 3600000; // ... for at most this long
    int downloadDonePollMs = 100;         // "Download File Done" after a web-exchange upload ...
    int downloadDoneLimitMs = 7200000;    // ... for at most this long
    int socketHandOverPollMs = 100;       // waiting for the replaced session socket ...
    int socketHandOverPolls = 100;        // ... at most this many times
    int setupConnectPauseMs = 500;        // after a setup connection is made
    int setupShortReplyMs = 1000;         // "ReadGlobalKey", "ReadRemotePassword", "ReadSetupStatus"
    int setupReplyMs = 5000;              // the setup's ping and its other commands
    int setupTickMs = 1000;               // the first-project step's timer: waiting and connect tries
    int setupNetworkListMs = 10000;       // the list of visible wireless networks
    // A batch's acknowledgements, results and frames: the server syncs a group of stored files
    // before it answers them, which can take a while on a busy disc.
    int batchReplyTimeoutMs = 60000;
    // The watch of changes: the client says it is still there this often (well within the
    // server's idle time) and takes a connection whose answer is this late for lost.
    int pushStillThereMs = 30000;
    int pushAnswerWaitMs = 10000;
    // After a lost watch, the pause before the next try: the first, doubling up to the most.
    int pushRetryFirstMs = 1000;
    int pushRetryMostMs = 60000;
};

}  // namespace quillet::protocol
