#pragma once
// Every duration the storage server knows besides its configuration's time-outs, with the values
// it runs with. Tests pass a shortened copy; nothing else in services/storage holds a duration.

namespace quillet::storage {

struct ServerTiming {
    // The answer to a failed login waits: the first failure of an address this long, each further
    // one twice as long up to the longest, while its failures follow each other within the memory.
    int loginFirstPauseMs = 500;
    // Below the five seconds a client waits for the login answer: a mistyped password must still
    // be answered as refused, not time out.
    int loginLongestPauseMs = 4000;
    int loginFailureMemoryMs = 15 * 60 * 1000;
    int stopCheckMs = 200;            // how soon a connection notices that the server stops
    int replySendLimitMs = 30000;     // a reply the client does not take within this fails
    int packWaitPollMs = 100;         // a download waiting for its file to be packed looks at stop ...
    int stillPackingNoteMs = 1000;    // ... and tells the client this often that it is still working
    // A pipelined "FileReadyForTX" waits this long for its file to be packed; well below the
    // five seconds a client waits for the answer.
    int readyWaitMs = 2000;
    int rescanMarkPollMs = 20;        // a list waiting for another's rescan of its project looks again
    int rescanStopLookMs = 50;        // a login waiting for a rescan looks at the server's stop
    int relayConnectMs = 5000;        // connecting to the relay and sending the registration
    int relayReplyMs = 5000;          // the relay's answers
    int relayPollMs = 200;            // the registered connections are looked at this often
    int relayFirstPauseMs = 1000;     // while the relay cannot be reached: the first pause ...
    int relayLongestPauseMs = 30000;  // ... doubling up to this
};

}  // namespace quillet::storage
