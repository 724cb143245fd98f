#include "services/storage/storage_server.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "services/common/accept_loop.h"
#include "services/common/listen_failure.h"
#include "services/common/refusal_lines.h"
#include "shared/md5.h"
#include "services/storage/connection_runner.h"
#include "services/storage/file_store.h"
#include "services/storage/pending_config.h"

#include <algorithm>

namespace quillet::storage {
namespace {

// Enough for the deepest handler; buffers live on the heap.
constexpr std::size_t kConnectionStack = 256 * 1024;

// Accepted connections that have not logged in, from all addresses together: the full share of
// 64 addresses. The more there are, the longer a flood of new ones takes to push a real login
// out; each costs a thread and some 20 KiB, and the most of them stay well inside a descriptor
// limit of 1024.
int WaitingBudget(int connectionsPerAddress) { return std::clamp(connectionsPerAddress * 64, 64, 512); }

}  // namespace

StorageServer::StorageServer(ConfigStore& config, ServerLog& log, const SiteSettings& site, const ServerTiming& timing)
    : config_(config),
      log_(log),
      timing_(timing),
      projects_(timing_),
      generation_(config.Snapshot().dataFolder),
      sources_(timing_),
      context_{config, log, site, projects_, reservations_, sources_, stopWait_, hashes_, DataPaths{config.Snapshot().dataFolder}, stopping_, generation_, timing_, changes_, flushes_} {}

StorageServer::~StorageServer() { Stop(); }

bool StorageServer::Start(std::string& error) {
    const ServerConfig config = config_.Snapshot();
    const DataPaths& paths = context_.paths;
    (void)platform::MakeFolderPath(paths.Projects());
    // What an earlier run left half-done in tmp never reached a real name: it can go.
    (void)platform::RemoveTree(paths.Temp());
    (void)platform::MakeFolderPath(paths.Temp());
    if (!platform::IsFolder(paths.Projects()) || !platform::IsFolder(paths.Temp())) {
        error = "cannot create the data folders in '" + paths.data + "'";
        return false;
    }
    std::string note;
    if (!generation_.Open(note))
        log_.Write(LogLevel::Warning, "cannot write the data folder's identity in '" + paths.data +
                                          "'; clients will take every start for a new server");
    else if (!note.empty())
        log_.Write(LogLevel::Info, note);
    for (const auto& p : config.projects) {
        (void)platform::MakeFolderPath(paths.ProjectRoot(p.name));
        PurgeTrash(paths, p.name, config.trashDays);
    }
    if (platform::Exists(paths.BackupLock()))
        log_.Write(LogLevel::Warning, "'" + paths.BackupLock() +
                                          "' is present: every session is refused while it exists. Remove it "
                                          "unless a backup is running (a copy of the data folder can carry it)");
    if (!listener_.Listen(config.listenAddress, config.port, 64)) {
        error = service::CannotListenText(config.listenAddress, config.port, listener_);
        return false;
    }
    stopping_ = false;
    stopWait_.Restart();
    if (!acceptThread_.Start([this] { AcceptLoop(); }, kConnectionStack)) {
        error = "cannot start the accept thread";
        listener_.Close();
        return false;
    }
    if (!config.relayAddress.empty()) {
        // A configuration from before registration secrets gets one now, kept for every later start.
        std::string secret = config.relaySecret;
        if (secret.empty()) {
            std::uint8_t r[16];
            platform::FillRandom(r, sizeof r);
            secret = HexLower(r, sizeof r);
            if (!config_.Update([&](ServerConfig& c) {
                    c.relaySecret = secret;
                    return true;
                }))
                log_.Write(LogLevel::Error, "cannot keep the new relay registration secret in the configuration");
        }
        relayLink_ = std::make_unique<RelayLink>(
            RelayLinkSettings{config.relayAddress, config.relayPort, config.relayConnections, config.machineIdentifier, secret},
            timing_, context_.site, log_, [this](platform::TcpSocket socket) {
                if (RoomForSessions()) StartWorker(std::move(socket), "relayed ", "relay", {}, places_.Session());
            });
        if (!relayLink_->Start()) log_.Write(LogLevel::Error, "cannot start the relay registration thread");
    }
    log_.Write(LogLevel::Info, "QuilletServer " + std::to_string(config.versionMajor) + "." +
                                   std::to_string(config.versionMinor) + " listening on " +
                                   config.listenAddress + ":" + std::to_string(Port()));
    return true;
}

void StorageServer::Reload() {
    const PendingConfig pending = TakePendingConfig(config_.Path(), context_.site);
    if (pending.outcome != PendingConfig::Outcome::None)
        log_.Write(pending.outcome == PendingConfig::Outcome::Taken ? LogLevel::Info : LogLevel::Error, pending.message);
    const ConfigReload reload = config_.Reload();
    if (!reload.ok()) {
        log_.Write(LogLevel::Error, "configuration not reloaded, the running one stays: " + reload.error);
        return;
    }
    for (const auto& p : config_.Snapshot().projects) (void)platform::MakeFolderPath(context_.paths.ProjectRoot(p.name));
    std::string line = "configuration reloaded";
    for (std::size_t i = 0; i < reload.atNextStart.size(); ++i)
        line += (i == 0 ? "; changed, taking effect at the next start: " : ", ") + reload.atNextStart[i];
    log_.Write(LogLevel::Info, line);
}

void StorageServer::Stop() {
    if (stopping_.exchange(true)) return;
    stopWait_.Stop();
    changes_.WakeAll();
    if (relayLink_) relayLink_->Stop();
    acceptThread_.Join();
    workers_.JoinAll();
    listener_.Close();
    generation_.Flush();  // no session is left to count a change
}

void StorageServer::LogRefusal(const std::string& text) {
    const unsigned long n = ++refusals_;
    if (service::RefusalLogged(n)) log_.Write(LogLevel::Warning, text + " (refusal " + std::to_string(n) + " since start)");
}

void StorageServer::AcceptLoop() {
    service::AcceptUntilStopped(listener_, stopping_, workers_, [this](platform::TcpSocket socket) {
        const std::string address = socket.PeerAddress();
        // One address cannot take every place with connections that never log in.
        const int share = config_.Snapshot().connectionsPerAddress;
        auto ticket = sources_.Admit(address, share);
        if (!ticket.Holds()) {
            LogRefusal("connection from " + address + " refused: too many that have not logged in");
            return;
        }
        if (!RoomForSessions()) return;
        const int budget = WaitingBudget(share);
        if (places_.Waiting() >= budget)
            LogRefusal("too many connections that have not logged in: the one that waited longest is closed for " + address);
        StartWorker(std::move(socket), "", address, std::move(ticket), places_.Wait(budget));
    });
}

bool StorageServer::RoomForSessions() {
    // Sessions must not exhaust the machine's threads; those that have not logged in have a
    // budget of their own and cannot take these places. A PC holds up to eight sessions (its
    // session, its streams and transfer slots, the push connection), and MaxClients counts PCs.
    if (places_.Sessions() < config_.Snapshot().maxClients * 8 + 16) return true;
    LogRefusal("connection refused: too many open sessions");
    return false;
}

void StorageServer::StartWorker(platform::TcpSocket socket, const std::string& how, const std::string& address,
                                ConnectionSources::Ticket ticket, ConnectionPlaces::Place place) {
    // A std::function must be copyable: what moves into the connection is shared until then.
    auto shared = std::make_shared<platform::TcpSocket>(std::move(socket));
    auto heldTicket = std::make_shared<ConnectionSources::Ticket>(std::move(ticket));
    auto heldPlace = std::make_shared<ConnectionPlaces::Place>(std::move(place));
    const std::string peer = how + "connection " + std::to_string(++connectionCount_);
    if (!workers_.Start(
            [this, shared, peer, address, heldTicket, heldPlace] {
                ServeConnection(context_, std::move(*shared), {peer, address, std::move(*heldTicket), std::move(*heldPlace)});
            },
            kConnectionStack))
        log_.Write(LogLevel::Error, "cannot start a thread for a new connection");
}

}  // namespace quillet::storage
