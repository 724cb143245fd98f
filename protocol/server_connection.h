#pragma once
// ServerConnection: one project's context for talking to the storage server (plus short-lived
// ones for "Ping Server"). Owned by the client core; used by one worker thread at a time and by
// its keep-alive thread under the wanted/idle handshake (keep_alive.h).

#include "platform/mutex.h"
#include "platform/timed_mutex.h"
#include "protocol/login_identity.h"
#include "protocol/notice_sink.h"
#include "protocol/once_reports.h"
#include "protocol/protocol_context.h"
#include "protocol/session_state.h"
#include "protocol/transfer_at_hand.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillet::protocol {

class ConnectRoute;

struct KeepAliveRecord {
    std::thread thread;
    std::atomic<bool> wanted{false};
    std::atomic<bool> idle{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    // Held by a keep-alive pass while it uses the socket, so that a worker that has cleared
    // `wanted` and taken this lock once knows no pass is running or will start. It marks no
    // member as guarded: after that handshake the worker uses the socket without the lock.
    platform::TimedMutex socketUse;
    platform::Mutex wakeMutex;
    std::condition_variable wake;  // ends the thread's one-second sleeps at once on stop
};

class ServerConnection {
public:
    ServerConnection(ProtocolContext context, NoticeSink* notices);
    ~ServerConnection();  // tears the connection down
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Builds a fresh session socket and runs CreateClient on it (the answer to PostRecreateSocket; the closed
    // socket cannot be used again). Returns the socket-ready flag.
    bool ReplaceSocket();

    ProtocolContext context;
    NoticeSink* notices;            // null: nothing is posted
    ConnectRoute* route = nullptr;  // relay path and address lookup; null: direct only

    SessionState session;     // socket, cipher, buffers, keys (secrets: never log them)
    LoginIdentity identity;   // whom the session signs in as (holds the password: never log it)
    OnceReports reports;      // what has been reported once, and the refusals of the last login
    TransferAtHand transfer;  // the file being moved
    KeepAliveRecord keepAlive;
};

}  // namespace quillet::protocol
