#pragma once
// ControlServer: the running client's control socket. A thread of its own accepts one
// connection at a time, serves only a peer of the socket owner's user id, reads one request
// within a time limit, hands it to the client and writes the answer back. Everything it reads is
// checked (control_message.h); a peer that sends too little, too slowly or too much is closed.

#include "client/control/control_call.h"
#include "client/control/serving_connection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quillet::platform {
class LocalListener;
class LocalStream;
}

namespace quillet::control {

// The socket's name in the client's base folder.
inline constexpr const char* kControlSocketName = "QLTControl";
[[nodiscard]] std::string ControlSocketPath(const std::string& baseFolder);

// Only the owner controls the client: root is no exception, it has its own ways.
[[nodiscard]] bool PeerMayControl(std::optional<std::uint32_t> peerUid, std::uint32_t ownerUid);

struct ControlServerTiming {
    int requestReadMs = 2000;   // a request, from the connection on
    int answerWaitMs = 10000;   // the client's answer
    int replySendMs = 5000;     // the answer, to the peer
};

// Serves one accepted connection: reads, checks, asks `post` for the answer, writes it. For the
// server's thread and for tests over a socket pair. post hands the call to whoever answers it.
// serving, when given, holds the call while it waits for its answer.
void ServeConnection(platform::LocalStream& stream, std::uint32_t ownerUid, const ControlServerTiming& timing,
                     const std::function<void(const std::shared_ptr<ControlCall>&)>& post,
                     ServingConnection* serving = nullptr);

class ControlServer {
public:
    using Post = std::function<void(const std::shared_ptr<ControlCall>&)>;
    // Listens at path and starts serving; nullptr with the reason in error when the socket cannot
    // be made. post must stay callable until the server is destroyed.
    [[nodiscard]] static std::unique_ptr<ControlServer> Start(const std::string& path, Post post,
                                                              const ControlServerTiming& timing, std::string& error);
    // Stops serving: the connection being served is shut down, a call that waits for its answer
    // abandoned, the thread joined, the socket file removed.
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

private:
    ControlServer(std::unique_ptr<platform::LocalListener> listener, Post post, const ControlServerTiming& timing);
    void Run();

    std::unique_ptr<platform::LocalListener> listener_;
    const Post post_;
    const ControlServerTiming timing_;
    const std::uint32_t owner_;
    std::atomic<bool> stop_{false};
    ServingConnection serving_;
    std::thread thread_;  // last: it uses everything above
};

// The requester's side: sends request to the client listening at path and waits for its answer.
// nullopt when no client listens there (the caller then reads the state file or says so); a
// reply of Busy when it listens but does not answer in time.
[[nodiscard]] std::optional<ControlReply> AskRunningClient(const std::string& path, const ControlRequest& request,
                                                           int timeoutMs);

}  // namespace quillet::control
