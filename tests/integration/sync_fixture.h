#pragma once
// A QuilletServer process on 127.0.0.1 with one project and two users, and headless clients, each
// with its own base folder and project root, run with --once; trees compared file by file.

#include "platform/child_process.h"
#include "platform/file_system.h"
#include "platform/socket.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillet::integration {

namespace fs = std::filesystem;

inline const std::string kProject = "Demo";
inline const std::string kGlobalKey = "IntegrationKey1";

// One file of a tree: its bytes and its last-write time in whole seconds.
struct TreeFile {
    std::string bytes;
    std::int64_t seconds = 0;
    bool operator==(const TreeFile&) const = default;
};
using Tree = std::map<std::string, TreeFile>;  // relative path -> file

// Every regular file below root, hidden ones included, by relative path.
inline Tree ReadTree(const std::string& root) {
    Tree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto status = platform::StatusOf(entry.path().string());
        tree[fs::relative(entry.path(), root).string()] =
            TreeFile{quillet::test::TempFolder::Read(entry.path().string()),
                     status ? status->modifiedUnixNanos / 1000000000 : 0};
    }
    return tree;
}

inline std::string Describe(const Tree& tree) {
    std::string text;
    for (const auto& [path, file] : tree)
        text += "  " + path + " (" + std::to_string(file.bytes.size()) + " bytes, t=" + std::to_string(file.seconds) + ")\n";
    return text.empty() ? "  (empty)\n" : text;
}

struct ClientSide {
    std::string name;
    std::string base;
    std::string root;
    std::string user;
    std::string password;
    std::vector<std::string> folderFilters;
    std::vector<std::string> fileFilters;
    // Settings of this client's General beside the defaults (and generalExtra).
    std::vector<std::pair<std::string, std::string>> general = {};
    // The client program and what it puts before this side's folders: empty for this build's
    // own; a Windows client under wine is "wine QuilletClient.exe" and sees them on drive Z:.
    std::vector<std::string> program = {};
    std::string drive = {};
};

struct RunResult {
    int exitCode = -1;
    std::string output;
};

class SyncFixture : public ::testing::Test {
protected:
    SyncFixture() {
        const SiteSettingsResult loaded = LoadSiteSettingsFile(std::string(QUILLET_BIN_DIR) + "/config/QuilletSite.xml");
        site = loaded.ok() ? loaded.settings : SiteSettings::BuiltIn();
        a = {"PC-A", work / "a-base", work / "a-root", "anna", "secret-a", {}, {}};
        b = {"PC-B", work / "b-base", work / "b-root", "bob", "secret-b", {}, {}};
        fs::create_directories(a.root);
        fs::create_directories(b.root);
    }
    ~SyncFixture() override { StopServer(); }

    // The port of a service child that started on port 0: the number of its "listening N" line,
    // 0 while there is none.
    static std::uint16_t ListeningPort(const std::string& output) {
        static const std::regex line("(^|\n)listening ([0-9]{1,5})\n");
        std::smatch match;
        if (!std::regex_search(output, match, line)) return 0;
        const long n = std::stol(match[2].str());
        return n > 0 && n <= 65535 ? static_cast<std::uint16_t>(n) : 0;
    }
    // Waits for the "listening N" line of a running child.
    static std::uint16_t WaitForListening(std::unique_ptr<platform::ChildProcess>& child, const std::string& path) {
        for (int i = 0; i < 1000; ++i) {
            if (const std::uint16_t n = ListeningPort(quillet::test::TempFolder::Read(path)); n != 0) return n;
            if (!child->Running()) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    virtual storage::ServerConfig ServerSettings() {
        storage::ServerConfig c;
        c.listenAddress = "127.0.0.1";
        c.port = port;
        c.globalKey = kGlobalKey;
        c.remotePasswordHash = HashPassword("remote-pw", site);
        c.discoveryKeyHex = "00112233445566778899aabbccddeeff";
        c.machineIdentifier = "0123456789abcdef0123456789abcdef";
        c.dataFolder = work / "server";
        c.setUp = true;
        c.maxClients = 8;
        c.diskReserveBytes = 0;
        c.peerFeatures = serverPeerFeatures;
        c.projects.push_back({kProject,
                              {{a.user, HashPassword(a.password, site), {}},
                               {b.user, HashPassword(b.password, site), noWriteForB}}});
        return c;
    }
    std::string ServerRoot() const { return work / ("server/projects/" + kProject); }

    void StartServer() {
        fs::create_directories(work / "server");
        const std::string config = work / "server/QuilletServer.xml";
        ASSERT_TRUE(storage::SaveServerConfig(ServerSettings(), config, site));
        fs::create_directories(ServerRoot());
        server = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletServer", "--config", config},
                                               work / "server.out", environment);
        ASSERT_TRUE(server);
        // The first start takes any free port; a restart comes back on the port the clients know.
        const std::uint16_t listening = WaitForListening(server, work / "server.out");
        ASSERT_NE(listening, 0) << quillet::test::TempFolder::Read(work / "server.out");
        ASSERT_TRUE(port == 0 || port == listening) << "restarted on " << listening << " instead of " << port;
        const bool firstStart = port == 0;
        port = listening;
        if (firstStart && portInConfigFile) {
            // Once more on the port taken, so that the file names it as an installation's does.
            StopServer();
            ASSERT_NO_FATAL_FAILURE(StartServer());
        }
    }
    void StopServer() {
        if (!server) return;
        server->Send(platform::ChildSignal::Terminate);
        (void)server->Wait(20000);
        server.reset();
    }

    // Waits until the output of a running child holds text.
    static bool WaitForOutput(std::unique_ptr<platform::ChildProcess>& child, const std::string& path,
                              const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (quillet::test::TempFolder::Read(path).find(text) != std::string::npos) return true;
            if (!child->Running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static std::string Element(const std::string& name, const std::string& value) {
        return "    <" + name + ">" + value + "</" + name + ">\n";
    }
    void WriteClientConfig(const ClientSide& side, const std::string& password) const {
        fs::create_directories(side.base + "/Config");
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletClient_Config>\n  <General>\n";
        // A side may choose its own level.
        const bool ownLevel = std::any_of(side.general.begin(), side.general.end(),
                                          [](const auto& setting) { return setting.first == "LogLevel"; });
        xml += Element("ClientName", side.name) + Element("GlobalKey", EncryptText(kGlobalKey, site)) +
               (ownLevel ? std::string() : Element("LogLevel", "Info")) + Element("ScanIntervallProjects", "60") +
               Element("ServerAddress", serverAddress) + Element("ServerListenPort", std::to_string(port));
        for (const auto& [name, value] : generalExtra) xml += Element(name, value);
        for (const auto& [name, value] : side.general) xml += Element(name, value);
        xml += "  </General>\n  <Project1>\n";
        xml += Element("Projectname", kProject) + Element("Rootpath", side.drive + side.root) + Element("Username", side.user) +
               Element("Userpassword", EncryptText(password, site));
        for (std::size_t i = 0; i < side.folderFilters.size(); ++i)
            xml += Element("FilterFolder" + std::to_string(i + 1), side.folderFilters[i]);
        for (std::size_t i = 0; i < side.fileFilters.size(); ++i)
            xml += Element("FilterFile" + std::to_string(i + 1), side.fileFilters[i]);
        xml += "  </Project1>\n</QuilletClient_Config>\n";
        std::ofstream(side.base + "/Config/QuilletClient.xml", std::ios::binary) << xml;
    }

    // One --once run of the client; its configuration is written first unless keepConfig.
    // extra: more arguments of the client (a confirmation, say).
    RunResult RunOnce(const ClientSide& side, bool keepConfig = false, const std::vector<std::string>& extra = {}) {
        if (!keepConfig) WriteClientConfig(side, side.password);
        const std::string out = work / (side.name + ".out");
        std::vector<std::string> arguments = side.program;
        if (arguments.empty()) arguments.push_back(std::string(QUILLET_BIN_DIR) + "/QuilletClient");
        arguments.insert(arguments.end(), {"--once", "--short-timing", "--base", side.drive + side.base});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        auto child = platform::ChildProcess::Start(arguments, out, environment);
        RunResult result;
        if (!child) return result;
        const std::optional<int> status = child->Wait(120000);
        result.exitCode = status.value_or(-1);
        result.output = quillet::test::TempFolder::Read(out);
        return result;
    }
    // QuilletClient --status of a client's base folder.
    RunResult Status(const ClientSide& side) {
        const std::string out = work / (side.name + "-status.out");
        auto child = platform::ChildProcess::Start(
            {std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--status", "--base", side.base}, out, environment);
        RunResult result;
        if (!child) return result;
        result.exitCode = child->Wait(30000).value_or(-1);
        result.output = quillet::test::TempFolder::Read(out);
        return result;
    }
    void SyncOk(const ClientSide& side) {
        const RunResult r = RunOnce(side);
        ASSERT_EQ(r.exitCode, 0) << side.name << " output:\n" << r.output;
    }

    // Writes a file and sets its last-write time to the given Unix second.
    static void Put(const std::string& root, const std::string& path, const std::string& bytes, std::int64_t seconds) {
        const fs::path p = fs::path(root) / path;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        ASSERT_TRUE(platform::SetModifiedTime(p.string(), seconds * 1000000000));
    }

    // A backup of the server's data folder, as a backup tool makes it (the files with their times),
    // and putting it back in place of the data folder; the server is stopped meanwhile.
    void BackUpData() {
        StopServer();
        const fs::path from = work / "server", to = work / "backup";
        fs::copy(from, to, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(from))
            if (entry.is_regular_file()) fs::last_write_time(to / fs::relative(entry.path(), from), entry.last_write_time());
        StartServer();
    }
    void RestoreData() {
        StopServer();
        fs::remove_all(work / "server");
        fs::rename(work / "backup", work / "server");
        StartServer();
    }

    // File i of a numbered tree, spread over three folders, and count of them from first on.
    static std::string NumberedPath(int i) { return "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt"; }
    static void PutNumbered(const std::string& root, int first, int count, std::int64_t seconds) {
        for (int i = first; i < first + count; ++i) Put(root, NumberedPath(i), "file " + std::to_string(i), seconds);
    }

    void ExpectSameTrees(const Tree& expected) {
        const Tree ta = ReadTree(a.root), tb = ReadTree(b.root);
        EXPECT_EQ(ta, expected) << "A holds:\n" << Describe(ta) << "expected:\n" << Describe(expected);
        EXPECT_EQ(tb, expected) << "B holds:\n" << Describe(tb) << "expected:\n" << Describe(expected);
    }

    quillet::test::TempFolder work;
    SiteSettings site;
    std::uint16_t port = 0;  // the server's, known once it has started
    // The server's configuration file names its port (for the commands that read it there).
    bool portInConfigFile = false;
    ClientSide a;
    ClientSide b;
    std::vector<std::string> noWriteForB;
    bool serverPeerFeatures = true;
    std::unique_ptr<platform::ChildProcess> server;
    // What every client configuration says beside the defaults, and the environment ("NAME=VALUE")
    // added for every program started.
    std::string serverAddress = "127.0.0.1";
    std::vector<std::pair<std::string, std::string>> generalExtra;
    std::vector<std::string> environment;
};

}  // namespace quillet::integration
