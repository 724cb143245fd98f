// The storage server's limits against hostile peers, as a user would meet them, over 127.0.0.1:
//   (0) a flood of connections that never log in, all from one address (127.0.0.2): how many the
//       server holds, and how long a real login from 127.0.0.1 takes beside them;
//   (1) wrong passwords from one address, with as many connections as it may hold: refusals
//       answered per second;
//   (2) right logins (login and logout on fresh connections): logins answered per second;
//   (3) connections that never log in, spread over many addresses (--addresses of them, each up to
//       its per-address share): how many the server holds, the resident memory each costs it, and
//       how long a real login takes beside them, first with the flood standing, then while it
//       keeps reconnecting.
// The server runs in this process with its real limits (--max-clients, by default as in the
// server's own configuration) and the client's real timing.
//
// bench_limits [--flood N] [--seconds N] [--max-clients N] [--addresses N]

#include "bench/bench_support.h"
#include "platform/file_system.h"
#include "platform/forked_process.h"
#include "platform/socket.h"
#include "protocol/connect_to_server.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "services/storage/config_store.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

constexpr const char* kGlobalKey = "BenchGlobalKey17";

struct Client {
    Client(const std::string& base, std::uint16_t port, const protocol::Timing& timing, const MessageTable& messages,
           const SiteSettings& site) {
        shared.SetServerAddress("127.0.0.1");
        shared.SetBaseFolder(base);
        shared.serverPort.store(port);
        connection = std::make_unique<protocol::ServerConnection>(protocol::ProtocolContext{shared, timing, messages, site},
                                                                  nullptr);
        connection->session.globalKey = kGlobalKey;
        connection->identity.projectRoot = base;
        connection->ReplaceSocket();
    }
    protocol::SharedValues shared;
    std::unique_ptr<protocol::ServerConnection> connection;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The flood's a-th source address (127.0.1.1, 127.0.1.2, ... then on into 127.0.2.x).
std::string FloodSource(int a) { return "127.0." + std::to_string(1 + a / 250) + "." + std::to_string(1 + a % 250); }

platform::TcpSocket FloodConnection(const std::string& source, std::uint16_t port) {
    platform::TcpSocket s;
    if (s.Create() && s.BindLocal(source) && s.StartConnect("127.0.0.1", port) && s.WaitConnected(2000)) return s;
    return {};
}

// A real login from 127.0.0.1 and its time; logs out again.
bool TimedLogin(const std::string& work, std::uint16_t port, const protocol::Timing& timing, const MessageTable& messages,
                const SiteSettings& site, double& seconds) {
    Client real(work, port, timing, messages, site);
    const auto start = Clock::now();
    std::string hash;
    const bool ok = protocol::OpenSession(*real.connection, {"Bench", "Project1", "bench", "right", "PC-1"},
                                          protocol::ProjectLink{}, protocol::SessionRole::Extra, hash);
    seconds = Seconds(Clock::now() - start);
    if (ok) protocol::Logout(*real.connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int flood = 500, seconds = 5, maxClients = storage::kDefaultMaxClients, addresses = 0;
    if (!bench::ReadNumberOptions(argc, argv, {{"--flood", &flood}, {"--seconds", &seconds},
                                               {"--max-clients", &maxClients}, {"--addresses", &addresses}}))
        return 2;
    const bench::WorkFolder workFolder("quillet-bench-limits-");
    const std::string& work = workFolder.Path();
    if (work.empty()) return 1;
    const SiteSettings site = SiteSettings::BuiltIn();
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    const protocol::Timing timing;

    const storage::ServerConfig config = bench::BenchServerConfig(work, site, maxClients, kGlobalKey, "Bench", "bench", "right");
    storage::ConfigStore store(config, work + "/QuilletServer.xml", site);
    storage::ServerLog log(work + "/logs", storage::ServerLog::Echo::FileOnly);
    storage::StorageServer server(store, log, site);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 3;
    }
    const std::uint16_t port = server.Port();

    // (0)
    std::vector<platform::TcpSocket> idle(static_cast<std::size_t>(flood));
    int connected = 0;
    for (auto& s : idle)
        if (s.Create() && s.BindLocal("127.0.0.2") && s.StartConnect("127.0.0.1", port) && s.WaitConnected(2000)) ++connected;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int held = server.ActiveConnections();
    Client real(work, port, timing, messages, site);
    const auto loginStart = Clock::now();
    std::string hash;
    const bool loggedIn =
        protocol::OpenSession(*real.connection, {"Bench", "Project1", "bench", "right", "PC-1"},
                              protocol::ProjectLink{}, protocol::SessionRole::Extra, hash);
    const double loginSeconds = Seconds(Clock::now() - loginStart);
    if (loggedIn) protocol::Logout(*real.connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    std::printf("(0) %d connections from one address that never log in: the server holds %d; a real login beside "
                "them %s in %.3f s\n",
                connected, held, loggedIn ? "succeeds" : "FAILS", loginSeconds);
    idle.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // (1)
    std::atomic<long> refusals{0};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> guessers;
    for (int t = 0; t < 8; ++t) {
        guessers.emplace_back([&, t] {
            Client c(work, port, timing, messages, site);
            protocol::ServerConnection& s = *c.connection;
            s.identity.projectName = "Bench";
            s.identity.userName = "bench";
            s.identity.clientName = "PC-" + std::to_string(t);
            for (long guess = 0; Clock::now() < end; ++guess) {
                s.ReplaceSocket();
                if (!protocol::ConnectToServer(s, *s.session.socket, protocol::ProjectLink{},
                                               protocol::SessionRole::Extra))
                    continue;
                s.session.connected.store(true);
                while (Clock::now() < end && protocol::GetSessionKey(s, protocol::SessionRole::Extra)) {
                    s.identity.userPassword = "wrong" + std::to_string(guess++);
                    std::string h;
                    if (protocol::Login(s, h, protocol::SessionRole::Extra)) break;
                    ++refusals;
                }
            }
        });
    }
    for (auto& g : guessers) g.join();
    std::printf("(1) wrong passwords from one address over 8 connections: %.1f refusals answered per second\n",
                static_cast<double>(refusals.load()) / seconds);

    // (2)
    long logins = 0;
    const auto rightEnd = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < rightEnd) {
        Client c(work, port, timing, messages, site);
        std::string h;
        if (!protocol::OpenSession(*c.connection, {"Bench", "Project1", "bench", "right", "PC-9"},
                                   protocol::ProjectLink{}, protocol::SessionRole::Extra, h))
            break;
        protocol::Logout(*c.connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        ++logins;
    }
    std::printf("(2) right logins: %.1f answered per second\n", static_cast<double>(logins) / seconds);

    // (3)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::int64_t before = platform::OwnUsage().residentBytes;
    const int share = store.Snapshot().connectionsPerAddress;
    if (addresses <= 0) addresses = (flood + share - 1) / share;
    std::vector<platform::TcpSocket> spread;
    for (int i = 0; i < flood; ++i) {
        platform::TcpSocket s = FloodConnection(FloodSource(i % addresses), port);
        if (s.IsOpen()) spread.push_back(std::move(s));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int spreadHeld = server.ActiveConnections();
    const std::int64_t grown = platform::OwnUsage().residentBytes - before;
    std::printf("(3) %zu connections that never log in from %d addresses (%d each at most): the server holds %d "
                "(MaxClients %d); %.1f KiB more resident memory, %.1f KiB per held connection\n",
                spread.size(), addresses, share, spreadHeld, maxClients, static_cast<double>(grown) / 1024,
                spreadHeld > 0 ? static_cast<double>(grown) / 1024 / spreadHeld : 0.0);
    double standingSeconds = 0;
    const bool standingOk = TimedLogin(work, port, timing, messages, site, standingSeconds);
    std::printf("    a real login beside the standing flood %s in %.2f ms\n", standingOk ? "succeeds" : "FAILS",
                standingSeconds * 1000);
    // The flood reconnects as fast as it can while the login runs, keeping its newest connections.
    std::atomic<bool> loginDone{false};
    long reconnects = 0;
    std::thread churn([&] {
        const auto churnEnd = Clock::now() + std::chrono::seconds(30);
        std::size_t next = 0;
        for (int a = 0; !loginDone && Clock::now() < churnEnd; a = (a + 1) % addresses, ++reconnects) {
            if (spread.empty()) break;
            spread[next] = FloodConnection(FloodSource(a), port);
            next = (next + 1) % spread.size();
        }
    });
    const auto churnStart = Clock::now();
    double churnSeconds = 0;
    const bool churnOk = TimedLogin(work, port, timing, messages, site, churnSeconds);
    loginDone = true;
    churn.join();
    std::printf("    a real login while the flood reconnects (%.0f connections per second) %s in %.2f ms\n",
                static_cast<double>(reconnects) / Seconds(Clock::now() - churnStart), churnOk ? "succeeds" : "FAILS",
                churnSeconds * 1000);
    spread.clear();
    server.Stop();
    return 0;
}
