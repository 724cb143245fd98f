#pragma once
// ServerConnection: one project's context for talking to the storage server (plus short-lived
// ones for "Ping Server"). Owned by the client core; used by one worker thread at a time and by
// its keep-alive thread under the wanted/idle handshake (keep_alive.h).

#include "protocol/batch_frames.h"
#include "protocol/frames.h"
#include "protocol/login_identity.h"
#include "protocol/notice_sink.h"
#include "protocol/once_reports.h"
#include "protocol/peer_features.h"
#include "protocol/protocol_context.h"
#include "protocol/socket_class.h"
#include "protocol/transfer_at_hand.h"
#include "shared/filler_stream.h"
#include "shared/rijndael.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillet::protocol {

class ConnectRoute;

struct KeepAliveRecord {
    std::thread thread;
    std::atomic<bool> wanted{false};
    std::atomic<bool> idle{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    // Held by a keep-alive pass while it uses the socket, so that a worker that has cleared
    // `wanted` and taken this lock once knows no pass is running or will start.
    std::timed_mutex socketUse;
    std::mutex wakeMutex;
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

    bool socketReady = false;
    CRijndael cipher;
    FillerStream filler;  // the unused area of upload blocks
    std::vector<std::uint8_t> transmit = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> receive = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> cipherOut = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> decrypted = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> plainChunk = std::vector<std::uint8_t>(kFrameBufferSize);
    std::uint32_t lastCipherLength = 0;

    std::array<std::uint8_t, 16> sessionKey{};
    std::string globalKey;
    std::atomic<bool> connected{false};
    std::atomic<bool> loggedIn{false};

    LoginIdentity identity;  // whom the session signs in as (holds the password: never log it)

    std::unique_ptr<CSocketClass> socket;

    // Features this connection announces in its session-key request; 0 announces nothing, as a
    // plain client. What the current session announced and the server's answer (nullopt: a plain
    // server, or nothing announced) are set anew with every session key.
    std::uint32_t announceFeatures = 0;
    std::uint32_t sessionAnnounced = 0;
    std::optional<FeatureAnswer> peerAnswer;
    // The nonces of the batches opened under the current session key; none may come twice.
    std::set<batch::Nonce> batchNonces;

    OnceReports reports;  // what has been reported once, and the refusals of the last session

    TransferAtHand transfer;  // the file being moved

    KeepAliveRecord keepAlive;
};

}  // namespace quillet::protocol
