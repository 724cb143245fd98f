#pragma once
// QuilletServer's listening side: accepts connections and serves each on a thread of its own
// with a small stack, until Stop.

#include "platform/small_thread.h"
#include "platform/worker_threads.h"
#include "platform/socket.h"
#include "services/storage/relay_link.h"
#include "services/storage/server_context.h"

#include <atomic>
#include <memory>
#include <string>

namespace quillet::storage {

class StorageServer {
public:
    // All three must outlive the server.
    StorageServer(ConfigStore& config, ServerLog& log, const SiteSettings& site);
    ~StorageServer();  // stops
    StorageServer(const StorageServer&) = delete;
    StorageServer& operator=(const StorageServer&) = delete;

    // Prepares the data folder (clears DATA/tmp, purges old trash), listens on the configured
    // address and port (port 0 picks a free one; Port tells which).
    // false with error set when it cannot listen.
    [[nodiscard]] bool Start(std::string& error);
    [[nodiscard]] std::uint16_t Port() const { return listener_.Port(); }
    // Ends the accept loop and every connection (within a fraction of a second each).
    void Stop();
    // Reads the configuration file again (an uploaded one first), for SIGHUP: new users,
    // passwords, projects and limits hold for the sessions that begin after it. A refused file
    // leaves the running configuration; what only a start applies is logged as waiting for it.
    void Reload();
    // Number of connections being served.
    [[nodiscard]] int ActiveConnections() const { return workers_.Active(); }
    // Connections registered and waiting at the relay (0 without a relay).
    [[nodiscard]] int RelayConnectionsWaiting() const { return relayLink_ ? relayLink_->Waiting() : 0; }

private:
    void AcceptLoop();
    // Serves socket on a thread of its own (accepted here or paired by the relay).
    void StartWorker(platform::TcpSocket socket, const std::string& how);

    ConfigStore& config_;
    ServerLog& log_;
    ProjectRegistry projects_;
    ProjectHashCache hashes_;
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long> connectionCount_{0};  // names connections in the log
    ServerContext context_;
    platform::TcpListener listener_;
    platform::SmallThread acceptThread_;
    platform::WorkerThreads workers_;  // accept and relay threads start them
    std::unique_ptr<RelayLink> relayLink_;  // when the configuration names a relay
};

}  // namespace quillet::storage
