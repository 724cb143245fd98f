// The server remote program's terminal forms, run as an administrator runs them over SSH: the
// built QuilletServerRemote without a display, against a QuilletServer process on 127.0.0.1.

#include "platform/child_process.h"
#include "services/storage/server_config.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/xml_file.h"
#include "shared/zip_util.h"
#include "tests/support/temp_folder.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

namespace quillet::remote {
namespace {

namespace fs = std::filesystem;
using quillet::test::TempFolder;

const std::string kGlobalKey = "Globaler-Schluessel-1";
const std::string kRemotePassword = "remote-pw-1";

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RemoteTerminalTest : public ::testing::Test {
protected:
    RemoteTerminalTest() {
        const SiteSettingsResult loaded = LoadSiteSettingsFile(std::string(QUILLET_BIN_DIR) + "/config/QuilletSite.xml");
        site = loaded.ok() ? loaded.settings : SiteSettings::BuiltIn();
    }
    ~RemoteTerminalTest() override { StopServer(); }

    void StartServer() {
        fs::create_directories(work / "server");
        storage::ServerConfig c;
        c.listenAddress = "127.0.0.1";
        c.port = 0;
        c.globalKey = kGlobalKey;
        c.remotePasswordHash = HashPassword(kRemotePassword, site);
        c.discoveryKeyHex = "00112233445566778899aabbccddeeff";
        c.machineIdentifier = "0123456789ABCDEF0123456789ABCDEF";
        c.dataFolder = work / "server";
        c.setUp = true;
        c.projects.push_back({"Office", {{"anna", HashPassword("anna-secret", site), {}}}});
        ASSERT_TRUE(storage::SaveServerConfig(c, work / "server/QuilletServer.xml", site));
        server = platform::ChildProcess::Start(
            {std::string(QUILLET_BIN_DIR) + "/QuilletServer", "--config", work / "server/QuilletServer.xml"},
            work / "server.out");
        ASSERT_TRUE(server);
        static const std::regex listening("(^|\n)listening ([0-9]{1,5})\n");
        for (int i = 0; i < 1000 && port == 0 && server->Running(); ++i) {
            std::smatch match;
            const std::string output = TempFolder::Read(work / "server.out");
            if (std::regex_search(output, match, listening)) port = std::stoi(match[2].str());
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(port, 0) << TempFolder::Read(work / "server.out");
    }
    void StopServer() {
        if (!server) return;
        server->Send(platform::ChildSignal::Terminate);
        (void)server->Wait(20000);
        server.reset();
    }

    // A pre-configuration file as the setup writes it: "Server", no "Local_IP"; the secrets
    // only when given.
    std::string PreConfiguration(const std::string& name, const std::string& remotePassword,
                                 const std::string& globalKey = kGlobalKey) {
        const std::string path = work / name;
        CXmlFile file;
        EXPECT_TRUE(file.CreateNew(path, "Client_PreConfiguration"));
        const CXmlFile::Path root{"Client_PreConfiguration"};
        EXPECT_TRUE(file.SetValue(root, "Server", "127.0.0.1"));
        EXPECT_TRUE(file.SetValue(root, "ListenPort", std::to_string(port)));
        EXPECT_TRUE(file.SetValue(root, "GlobalKey", globalKey.empty() ? "" : EncryptText(globalKey, site)));
        EXPECT_TRUE(file.SetValue(root, "PasswordRemote", remotePassword.empty() ? "" : EncryptText(remotePassword, site)));
        EXPECT_TRUE(file.SetValue(root, "IsVM", "false"));
        EXPECT_TRUE(file.Save());
        return path;
    }
    std::string StoredRemotePassword(const std::string& path) {
        CXmlFile file;
        EXPECT_TRUE(file.Load(path));
        return DecryptText(file.GetValue({"Client_PreConfiguration"}, "PasswordRemote"), site);
    }

    // The program with input on standard input, no display, in the locale given.
    RunResult Remote(const QStringList& arguments, const std::string& input = {}, const char* locale = "C") {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("QUILLET_SITE"));
        environment.insert(QStringLiteral("LC_ALL"), QString::fromUtf8(locale));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(work.Path()));
        process.start(QStringLiteral(QUILLET_BIN_DIR "/QuilletServerRemote"), arguments);
        RunResult run;
        if (!process.waitForStarted()) return run;
        process.write(input.data(), static_cast<qint64>(input.size()));
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }
    QString Server() const { return QString::fromStdString("127.0.0.1:" + std::to_string(port)); }
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    TempFolder work;
    SiteSettings site;
    std::unique_ptr<platform::ChildProcess> server;
    int port = 0;
};

TEST_F(RemoteTerminalTest, PingReachesTheServerFromTheFileOrTheServerOptionInEitherLanguage) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::string file = PreConfiguration("QLT_Office_anna.xml", kRemotePassword);
    struct Case {
        QStringList arguments;
        const char* locale;
        const char* out;
    };
    const Case cases[] = {
        {{"ping", "--preconfig", Q(file)}, "C", "Ping success\n"},
        {{"ping", "--server", Server()}, "C", "Ping success\n"},
        {{"ping", "--preconfig", Q(file)}, "de_DE.UTF-8", "Ping erfolgreich\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " " + c.locale);
        const RunResult run = Remote(c.arguments, {}, c.locale);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
    StopServer();
    const RunResult gone = Remote({"ping", "--preconfig", Q(file)});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "Ping failed\n");
}

TEST_F(RemoteTerminalTest, LogsAreSavedWhereOutSaysWithSecretsFromTheFileOrFromStandardInput) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::string file = PreConfiguration("QLT_Office_anna.xml", kRemotePassword);
    // An archive of the administrator's own of the name the protocol uses stays as it is.
    (void)work.Write("serverlogs.zip", "mine");
    struct Case {
        QStringList connection;
        std::string input;
    };
    const Case cases[] = {
        {{"--preconfig", Q(file)}, ""},
        {{"--server", Server()}, kGlobalKey + "\n" + kRemotePassword + "\n"},
        {{"--preconfig", Q(PreConfiguration("no-secrets.xml", "", ""))}, "  " + kGlobalKey + "\n" + kRemotePassword + " \n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection.join(' ').toStdString());
        const std::string target = work / ("out" + std::to_string(++n) + "/logs.zip");
        fs::create_directories(fs::path(target).parent_path());
        const RunResult run = Remote(QStringList{"logs", "--out", Q(target)} + c.connection, c.input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "server logs saved as '" + target + "'\n");
        EXPECT_EQ(run.err, "");
        // The server's log archive: its entries are the server's own log files.
        const fs::directory_iterator logs(work / "server/logs");
        ASSERT_NE(logs, fs::directory_iterator());
        CZipUtil zip;
        const std::string unpacked = work / ("log" + std::to_string(n) + ".txt");
        ASSERT_TRUE(zip.ExtractFile(target, logs->path().filename().string(), unpacked));
        EXPECT_NE(TempFolder::Read(unpacked).find("server remote logged in"), std::string::npos);
    }
    EXPECT_EQ(TempFolder::Read(work / "serverlogs.zip"), "mine");
}

TEST_F(RemoteTerminalTest, UploadSendsEveryFileAndStopsAtTheFirstThatFails) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::string file = PreConfiguration("QLT_Office_anna.xml", kRemotePassword);
    const std::string first = work.Write("first.xml", "<A>1</A>");
    const std::string second = work.Write("second.xml", "<B>2</B>");
    const RunResult run = Remote({"upload", Q(first), Q(second), "--preconfig", Q(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Config files 'first.xml'\ntransmitted.\nConfig files 'second.xml'\ntransmitted.\n");
    EXPECT_EQ(TempFolder::Read(work / "server/config/first.xml"), "<A>1</A>");
    EXPECT_EQ(TempFolder::Read(work / "server/config/second.xml"), "<B>2</B>");

    const std::string third = work.Write("third.xml", "<C>3</C>");
    const RunResult missing = Remote({"upload", Q(work / "gone.xml"), Q(third), "--preconfig", Q(file)});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "File not found gone.xml\n");
    EXPECT_FALSE(fs::exists(work / "server/config/third.xml"));
    EXPECT_FALSE(fs::exists(work / "XML_Config.zip"));
}

TEST_F(RemoteTerminalTest, SetRemotePasswordChangesItOnTheServerAndInTheFile) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    struct Case {
        const char* name;
        bool fileHoldsPassword;  // false: a user's file, which lacks the remote password
        std::string input;
        std::string newPassword;
    };
    // Each case starts from the password the case before set.
    const Case cases[] = {
        {"admin.xml", true, "neues-Passwort-2\n", "neues-Passwort-2"},
        {"user.xml", false, "neues-Passwort-2\n  neues-Passwort-3\n", "neues-Passwort-3"},
    };
    std::string current = kRemotePassword;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = PreConfiguration(c.name, c.fileHoldsPassword ? current : "");
        const RunResult run = Remote({"set-remote-password", "--preconfig", Q(file)}, c.input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "Password changed\n");
        EXPECT_EQ(run.err, "");
        current = c.newPassword;
        EXPECT_EQ(StoredRemotePassword(file), current);
        EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    }
    // The server holds the last one: it logs in, the first no longer does.
    const RunResult now = Remote({"logs", "--out", Q(work / "a.zip"), "--server", Server()}, kGlobalKey + "\n" + current + "\n");
    EXPECT_EQ(now.exitCode, 0) << now.err;
    const RunResult old =
        Remote({"logs", "--out", Q(work / "b.zip"), "--server", Server()}, kGlobalKey + "\n" + kRemotePassword + "\n");
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_EQ(old.err, "Network: unable to login\n");
    EXPECT_FALSE(fs::exists(work / "b.zip"));
}

TEST_F(RemoteTerminalTest, ARefusedChangeLeavesTheFileAndTheServerAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::string file = PreConfiguration("QLT_Office_anna.xml", "not-the-password");
    const std::string before = TempFolder::Read(file);
    const RunResult run = Remote({"set-remote-password", "--preconfig", Q(file)}, "neues-Passwort-2\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Network: unable to login\n");
    EXPECT_EQ(TempFolder::Read(file), before);
    // Neither secret is ever shown.
    EXPECT_EQ(run.err.find("neues-Passwort"), std::string::npos);
    const RunResult ping = Remote({"logs", "--out", Q(work / "a.zip"), "--server", Server()}, kGlobalKey + "\n" + kRemotePassword + "\n");
    EXPECT_EQ(ping.exitCode, 0) << ping.err;
}

TEST_F(RemoteTerminalTest, MissingSecretsAndWrongArgumentsAreRefusedBeforeAnythingIsSent) {
    // No server on the file's port: a form that connected would fail with a network text instead.
    port = 9;
    const std::string file = PreConfiguration("QLT_Office_anna.xml", "");
    struct Case {
        QStringList arguments;
        std::string input;
        int exitCode;
        std::string err;  // the first line
    };
    const Case cases[] = {
        {{"pong", "--server", "127.0.0.1"}, "", 2, "unknown command 'pong'"},
        {{"ping", "--server", "127.0.0.1", "--password", "x"}, "", 2, "unexpected argument '--password'"},
        {{"ping"}, "", 2, "ping needs --preconfig FILE or --server ADDR[:PORT]"},
        {{"ping", "stray", "--server", "127.0.0.1"}, "", 2, "unexpected argument 'stray'"},
        {{"ping", "--server", "127.0.0.1:70000"}, "", 2, "--server must be ADDR or ADDR:PORT with a port from 1 to 65535"},
        {{"logs", "--server", "127.0.0.1"}, "", 2, "logs needs --out FILE"},
        {{"upload", "--preconfig", Q(file)}, "", 2, "upload needs at least one FILE"},
        {{"set-remote-password", "--server", "127.0.0.1"}, "", 2, "set-remote-password needs --preconfig FILE"},
        {{"logs", "--out", "x.zip", "--preconfig", Q(file)}, "", 1, "Fill in all fields: Password"},
        {{"logs", "--out", "x.zip", "--server", "127.0.0.1"}, "", 1, "Fill in all fields: Global key"},
        {{"set-remote-password", "--preconfig", Q(file)}, "pw\n\n", 1, "Fill in all fields: New password"},
        {{"set-remote-password", "--preconfig", Q(file)}, "pw\n0123456789012345678901234567890\n", 1,
         "New password: 1 - 30"},
        {{"ping", "--preconfig", Q(work / "absent.xml")}, "", 1, "Unable to read configuration! " + work / "absent.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult run = Remote(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_EQ(run.err.find("Usage:") != std::string::npos, c.exitCode == 2);
    }
    EXPECT_FALSE(fs::exists(work / "x.zip"));
}

}  // namespace
}  // namespace quillet::remote
