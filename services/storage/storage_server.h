#pragma once
// QuilletServer's listening side: accepts connections and serves each on a thread of its own
// with a small stack, until Stop.

#include "platform/small_thread.h"
#include "platform/worker_threads.h"
#include "platform/socket.h"
#include "services/storage/connection_places.h"
#include "services/storage/relay_link.h"
#include "services/storage/server_context.h"
#include "services/storage/server_timing.h"

#include <atomic>
#include <memory>
#include <string>

namespace quillet::storage {

class StorageServer {
public:
    // config, log and site must outlive the server.
    StorageServer(ConfigStore& config, ServerLog& log, const SiteSettings& site, const ServerTiming& timing = {});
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
    // What the connections share about projects: lets a test hold a rescan mark.
    [[nodiscard]] ProjectRegistry& Projects() { return projects_; }

private:
    void AcceptLoop();
    // Logs a refused connection, sparingly.
    void LogRefusal(const std::string& text);
    // false (and logged) when the sessions take every place the server has for them.
    bool RoomForSessions();
    // Serves socket on a thread of its own (accepted here or paired by the relay).
    // address names the source for the login throttle; ticket is its place among the connections
    // of that address that have not logged in (none for relayed ones: the relay caps those), and
    // place its place among all connections.
    void StartWorker(platform::TcpSocket socket, const std::string& how, const std::string& address,
                     ConnectionSources::Ticket ticket, ConnectionPlaces::Place place);

    ConfigStore& config_;
    ServerLog& log_;
    const ServerTiming timing_;  // before the members made from it
    ProjectRegistry projects_;
    DataGeneration generation_;
    DiskReservations reservations_;
    ConnectionSources sources_;
    ConnectionPlaces places_;
    StopWait stopWait_;
    ProjectListCache hashes_;
    ProjectChanges changes_;
    SharedFlush flushes_;
    std::atomic<bool> stopping_{false};
    std::atomic<unsigned long> connectionCount_{0};  // names connections in the log
    std::atomic<unsigned long> refusals_{0};         // connections refused since the start
    ServerContext context_;
    platform::TcpListener listener_;
    platform::SmallThread acceptThread_;
    platform::WorkerThreads workers_;  // accept and relay threads start them
    std::unique_ptr<RelayLink> relayLink_;  // when the configuration names a relay
};

}  // namespace quillet::storage
