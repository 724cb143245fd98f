#pragma once
// SessionState: the session a ServerConnection holds with the server — its socket, the cipher
// and frame buffers, the session and global keys, whether it is connected and logged in, and the
// fast-path features announced and answered under the current session key. Owned by a
// ServerConnection; used by one worker thread at a time and by its keep-alive pass under the
// wanted/idle handshake (keep_alive.h); connected and loggedIn are read across threads.
// sessionKey and globalKey are secrets: no log line names them.

#include "protocol/batch_frames.h"
#include "protocol/frames.h"
#include "protocol/peer_features.h"
#include "protocol/socket_class.h"
#include "shared/filler_stream.h"
#include "shared/rijndael.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet::protocol {

struct SessionState {
    // A new session-key request begins: what the last session announced and was answered goes.
    void BeginSessionKey() {
        sessionAnnounced = 0;
        peerAnswer.reset();
        batchNonces.clear();
    }
    // Takes nonce for a batch under the current session key; false when it came before.
    [[nodiscard]] bool TakeBatchNonce(const batch::Nonce& nonce) { return batchNonces.insert(nonce).second; }
    // Overwrites the session key with random bytes once the session is over.
    void ForgetSessionKey();
    // Closes and drops the socket: neither connected nor logged in.
    void DropSocket();

    std::unique_ptr<CSocketClass> socket;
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

    // Features this connection announces in its session-key request; 0 announces nothing, as a
    // plain client. What the current session announced and the server's answer (nullopt: a plain
    // server, or nothing announced) are set anew with every session key.
    std::uint32_t announceFeatures = 0;
    std::uint32_t sessionAnnounced = 0;
    std::optional<FeatureAnswer> peerAnswer;
    // The nonces of the batches opened under the current session key; none may come twice.
    std::set<batch::Nonce> batchNonces;
};

}  // namespace quillet::protocol
