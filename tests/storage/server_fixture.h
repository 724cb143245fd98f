#pragma once
// A real QuilletServer on 127.0.0.1 (a free port) over a fresh data folder, and client
// connections of the protocol layer that talk to it.

#include "platform/socket.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "services/storage/config_store.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/server_timing.h"
#include "services/storage/storage_server.h"
#include "shared/text_forms.h"
#include "tests/protocol/protocol_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace quillet::storage::test {

using protocol::test::RecordingSink;

inline const std::string kGlobalKey = protocol::test::kGlobalKey;
inline const std::string kProject = "Office";
inline const std::string kRemotePassword = "remote-pw";

// One poll of a server state after a short pause, so that a bounded loop of polls also spans
// some time.
template <typename Poll>
bool PollAfterPause(Poll poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return poll();
}

// The server's pauses after failed logins shortened, as FastTiming shortens the client's waits.
inline ServerTiming ShortServerTiming() {
    ServerTiming t;
    t.loginFirstPauseMs = 20;
    t.loginLongestPauseMs = 160;
    return t;
}

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() : site(SiteSettings::BuiltIn()), timing(protocol::test::FastTiming()), serverTiming(ShortServerTiming()) {
        LoadMessageTable(messages, 0x0409);
        shared.SetServerAddress("127.0.0.1");
        shared.SetBaseFolder(base.Path());
        configPath = data / "QuilletServer.xml";
    }
    ~ServerFixture() override { StopServer(); }

    // anna may write everywhere; bob not into "Archive" and below.
    ServerConfig BaseConfig() {
        ServerConfig c;
        c.port = 0;
        c.globalKey = kGlobalKey;
        c.remotePasswordHash = HashPassword(kRemotePassword, site);
        c.discoveryKeyHex = "00112233445566778899aabbccddeeff";
        c.machineIdentifier = "0123456789abcdef0123456789abcdef";
        c.dataFolder = data.Path();
        c.setUp = true;
        c.maxClients = 5;
        c.diskReserveBytes = 0;
        c.projects.push_back({kProject,
                              {{"anna", HashPassword("secret", site), {}},
                               {"bob", HashPassword("bobpw", site), {"Archive"}}}});
        return c;
    }

    // Not set up, no projects, the first remote password waiting for the setup program.
    ServerConfig FreshConfig() {
        ServerConfig c = BaseConfig();
        c.setUp = false;
        c.projects.clear();
        c.initialRemotePassword = "first-remote";
        return c;
    }

    void StartServer(const ServerConfig& config) {
        ASSERT_TRUE(SaveServerConfig(config, configPath, site));
        StartFromFile();
    }
    void StartServer() { StartServer(BaseConfig()); }
    // Starts on what the configuration file says, as a restart would.
    void StartFromFile() {
        ConfigLoad load = LoadServerConfig(configPath, site);
        ASSERT_TRUE(load.config) << load.error;
        store = std::make_unique<ConfigStore>(std::move(*load.config), configPath, site);
        log = std::make_unique<ServerLog>(data / "logs", ServerLog::Echo::FileOnly);
        server = std::make_unique<StorageServer>(*store, *log, site, serverTiming);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        shared.serverPort.store(server->Port());
    }
    void StopServer() {
        server.reset();
        log.reset();
        store.reset();
    }

    std::unique_ptr<protocol::ServerConnection> Client() {
        auto c = std::make_unique<protocol::ServerConnection>(
            protocol::ProtocolContext{shared, timing, messages, site}, &sink);
        c->session.globalKey = kGlobalKey;
        c->identity.projectRoot = clientRoot.Path();
        c->ReplaceSocket();
        return c;
    }
    // OpenSession on the project as user.
    bool Open(protocol::ServerConnection& c, const std::string& user, const std::string& password,
              std::string* hash = nullptr, const std::string& project = kProject) {
        std::string h;
        const bool ok = protocol::OpenSession(c, {project, "Project1", user, password, "PC-1"},
                                              protocol::ProjectLink{}, protocol::SessionRole::Main, h);
        if (hash) *hash = h;
        return ok;
    }
    std::unique_ptr<protocol::ServerConnection> LoggedIn(const std::string& user = "anna",
                                                         const std::string& password = "secret") {
        auto c = Client();
        EXPECT_TRUE(Open(*c, user, password));
        return c;
    }

    // A raw TCP connection to the server, for frames no well-behaved client sends.
    platform::TcpSocket Raw() {
        platform::TcpSocket s;
        EXPECT_TRUE(s.Create());
        EXPECT_TRUE(s.StartConnect("127.0.0.1", server->Port()));
        EXPECT_TRUE(s.WaitConnected(2000));
        return s;
    }
    static bool SendRaw(platform::TcpSocket& s, const std::vector<std::uint8_t>& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (!s.WaitWritable(2000)) return false;
            auto r = s.Send(bytes.data() + sent, bytes.size() - sent);
            if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
            else if (r.kind != platform::IoResult::Kind::WouldBlock) return false;
        }
        return true;
    }
    // Up to count bytes within timeoutMs; fewer when the peer closes or time runs out.
    static std::vector<std::uint8_t> ReadRaw(platform::TcpSocket& s, std::size_t count, int timeoutMs,
                                             bool* closed = nullptr) {
        std::vector<std::uint8_t> out(count);
        std::size_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got < count && std::chrono::steady_clock::now() < deadline) {
            if (!s.WaitReadable(50)) continue;
            auto r = s.Receive(out.data() + got, count - got);
            if (r.kind == platform::IoResult::Kind::Done) got += r.count;
            else if (r.kind == platform::IoResult::Kind::PeerClosed || r.kind == platform::IoResult::Kind::Failed) {
                if (closed) *closed = true;
                break;
            }
        }
        out.resize(got);
        return out;
    }

    // Waits until the server has ended every connection (after a client vanished).
    void WaitForIdleServer() { WaitForIdleServerBut(0); }
    // Waits until the server serves at most `left` connections.
    void WaitForIdleServerBut(int left) {
        for (int i = 0; i < 200 && server->ActiveConnections() > left; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::string ServerRoot() const { return data / ("projects/" + kProject); }
    // The files anywhere below DATA/tmp (the folders of open connections aside).
    std::vector<std::string> TempFilesLeft() const {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& e : std::filesystem::recursive_directory_iterator(data / "tmp", error))
            if (!e.is_directory()) files.push_back(e.path().string());
        return files;
    }
    static void WriteFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string ReadFile(const std::string& path) { return quillet::test::TempFolder::Read(path); }

    quillet::test::TempFolder data;        // the server's data folder
    quillet::test::TempFolder base;        // the client's base folder
    quillet::test::TempFolder clientRoot;  // the client's project root
    std::string configPath;

    SiteSettings site;
    protocol::Timing timing;
    ServerTiming serverTiming;  // read when the server starts
    MessageTable messages;
    protocol::SharedValues shared;
    RecordingSink sink;

    std::unique_ptr<ConfigStore> store;
    std::unique_ptr<ServerLog> log;
    std::unique_ptr<StorageServer> server;
};

}  // namespace quillet::storage::test
