// The tray client (offscreen) asked to end by the system: a log-out's SIGTERM or a Ctrl-C takes
// the same path as "Shutdown client".

#include "tests/integration/sync_fixture.h"

#include <chrono>
#include <thread>

namespace quillet::integration {
namespace {

class TraySignalTest : public SyncFixture {
protected:
    // The tray client asks the web service for the published version before its first cycle: here
    // a port on which nothing listens answers at once.
    void UseLocalWebService() {
        std::string xml = quillet::test::TempFolder::Read(std::string(QUILLET_BIN_DIR) + "/config/QuilletSite.xml");
        const std::string from = "https://www.quillet.example";
        const auto at = xml.find(from);
        ASSERT_NE(at, std::string::npos);
        xml.replace(at, from.size(), "https://127.0.0.1:1");
        const std::string path = work / "site.xml";
        std::ofstream(path) << xml;
        environment = {"QUILLET_SITE=" + path, "QT_QPA_PLATFORM=offscreen"};
    }
    std::string Logbook() const {
        const Tree logs = ReadTree(a.base + "/logs");
        for (const auto& [name, file] : logs)
            if (name.find("Logbook") != std::string::npos) return file.bytes;
        return {};
    }
    // The first cycle has run once the file has arrived on the server.
    bool WaitForUpload(const std::string& name) const {
        for (int i = 0; i < 3000; ++i) {
            if (fs::exists(fs::path(ServerRoot()) / name)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(TraySignalTest, TerminateAndInterruptShutDownTheTrayClientCleanly) {
#ifndef QUILLET_CLIENT_HAS_TRAY
    GTEST_SKIP() << "this build's client has no tray (built without the Qt programs)";
#endif
    UseLocalWebService();
    StartServer();
    for (const platform::ChildSignal signal : {platform::ChildSignal::Terminate, platform::ChildSignal::Interrupt}) {
        SCOPED_TRACE(signal == platform::ChildSignal::Terminate ? "SIGTERM" : "SIGINT");
        fs::remove_all(a.base + "/logs");
        const std::string name = signal == platform::ChildSignal::Terminate ? "term.txt" : "int.txt";
        Put(a.root, name, "x", 1700000000);
        WriteClientConfig(a, a.password);
        const std::string out = work / "tray.out";
        auto client = platform::ChildProcess::Start(
            {std::string(QUILLET_BIN_DIR) + "/QuilletClient", "--short-timing", "--base", a.base}, out, environment);
        ASSERT_TRUE(client);
        ASSERT_TRUE(WaitForUpload(name)) << Logbook() << quillet::test::TempFolder::Read(out);
        // Something for the shutdown to clean away.
        std::ofstream(a.base + "/Temp/left-over.dat") << "temp";

        ASSERT_TRUE(client->Send(signal));
        const std::optional<int> status = client->Wait(30000);
        ASSERT_TRUE(status.has_value()) << "the client ignored the signal";
        EXPECT_EQ(*status, 0) << quillet::test::TempFolder::Read(out);
        EXPECT_NE(Logbook().find("Warning: Client application terminated\r\n"), std::string::npos) << Logbook();
        EXPECT_FALSE(fs::exists(a.base + "/Temp/left-over.dat"));
    }
}

}  // namespace
}  // namespace quillet::integration
