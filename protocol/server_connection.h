#pragma once
// ServerConnection: one project's context for talking to the storage server (plus short-lived
// ones for "Ping Server"). Owned by the client core; used by one worker thread at a time and by
// its keep-alive thread under the wanted/idle handshake (keep_alive.h).

#include "platform/mutex.h"
#include "platform/timed_mutex.h"
#include "protocol/batch_frames.h"
#include "protocol/frames.h"
#include "protocol/notice_sink.h"
#include "protocol/peer_features.h"
#include "protocol/protocol_context.h"
#include "protocol/socket_class.h"
#include "shared/file_neu.h"
#include "shared/filler_stream.h"
#include "shared/md5.h"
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

// Error notices of one kind are posted while the flag is false; the next success clears it.
struct OnceReported {
    bool login = false;
    bool logout = false;
    bool serverXml = false;
    bool filePreparation = false;
    bool serverFileDeletion = false;
    bool passwordChange = false;
    bool upload = false;
    bool featureAnswer = false;  // a log line only, no notice
};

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

    std::string projectRoot;
    std::string projectName;
    std::string elementName;
    std::string userName;
    std::string userPassword;
    std::string clientName;

    std::unique_ptr<CSocketClass> socket;
    CFileNeu file;
    CMD5 md5;

    // Features this connection announces in its session-key request; 0 announces nothing, as a
    // plain client. What the current session announced and the server's answer (nullopt: a plain
    // server, or nothing announced) are set anew with every session key.
    std::uint32_t announceFeatures = 0;
    std::uint32_t sessionAnnounced = 0;
    std::optional<FeatureAnswer> peerAnswer;
    // The nonces of the batches opened under the current session key; none may come twice.
    std::set<batch::Nonce> batchNonces;

    OnceReported once;
    bool loginRefusedBusy = false;
    bool loginRefusedNoMoreClients = false;
    bool backupRefused = false;

    std::string fileReadyDigest;
    std::string fileReadyExchangeName;
    std::array<std::uint8_t, 16> fileKey{};
    bool uploadFileOpen = false;
    std::int64_t uploadFilePosition = 0;  // bytes of the open upload file sent so far
    std::uint64_t shortReceivesAtLastDrain = 0;  // the socket's ShortReceives() after the last drain

    KeepAliveRecord keepAlive;
};

}  // namespace quillet::protocol
