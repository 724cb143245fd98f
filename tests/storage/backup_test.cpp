// The administrator's backup of a running server: new sessions are refused, the copy waits for
// the session that runs, and what it copies is the data folder without its locks, so that a
// server restored from it serves at once.

#include "platform/file_lock.h"
#include "protocol/server_scan.h"
#include "services/storage/data_backup.h"
#include "tests/storage/server_fixture.h"

#include <atomic>
#include <sstream>

namespace quillet::storage::test {
namespace {

namespace fs = std::filesystem;

class BackupTest : public ServerFixture {
protected:
    BackupRequest Request(const std::string& out) {
        BackupRequest r;
        r.dataFolder = data.Path();
        r.configFile = configPath;
        r.out = out;
        r.waitSeconds = 60;
        r.pollMs = 10;
        return r;
    }
    static bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 500; ++i)
            if (PollAfterPause(condition)) return true;
        return condition();
    }
    std::string ServerLogText() const {
        std::string text;
        for (const auto& e : fs::directory_iterator(data / "logs")) text += ReadFile(e.path().string());
        return text;
    }

    quillet::test::TempFolder backups;
};

TEST_F(BackupTest, TheCopyWaitsForTheRunningSessionAndARestoredServerServesAtOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "the sessions' shared file lock is flock's; wine does not hold LockFileEx's shared locks apart by handle";
#endif
    WriteFile(ServerRoot() + "/Letters/a.txt", "first letter");
    const auto written = fs::last_write_time(ServerRoot() + "/Letters/a.txt");
    StartServer();
    auto running = LoggedIn();

    const std::string out = backups / "monday";
    std::ostringstream progress;
    BackupOutcome outcome;
    std::thread backup([&] { outcome = MakeBackup(Request(out), progress, {}); });
    ASSERT_TRUE(WaitFor([&] { return fs::exists(data / "backup.lock"); }));
    // A new session is refused while the backup runs, with the refusal the client names.
    auto late = Client();
    EXPECT_FALSE(Open(*late, "bob", "bobpw"));
    EXPECT_TRUE(late->reports.BackupRefused());
    // The session that began before goes on, and nothing is copied while it runs.
    EXPECT_TRUE(protocol::ServerAvailable(*running));
    EXPECT_FALSE(fs::exists(fs::path(out) / "projects"));
    protocol::Logout(*running, protocol::ProjectLink{}, protocol::SessionRole::Main);
    backup.join();

    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_NE(progress.str().find("waiting for the running ones to end"), std::string::npos) << progress.str();
    EXPECT_NE(outcome.message.find("written to '" + out + "'"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find("projects/"), std::string::npos) << outcome.message;
    EXPECT_EQ(ReadFile(out + "/projects/" + kProject + "/Letters/a.txt"), "first letter");
    EXPECT_EQ(fs::last_write_time(out + "/projects/" + kProject + "/Letters/a.txt"), written);
    EXPECT_TRUE(fs::exists(fs::path(out) / "QuilletServer.xml"));
    EXPECT_TRUE(fs::exists(fs::path(out) / "generation"));
    for (const char* leftOut : {"backup.lock", "sessions.lock", "tmp"})
        EXPECT_FALSE(fs::exists(fs::path(out) / leftOut)) << leftOut;
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_all);
    // The lock is gone with the backup.
    EXPECT_FALSE(fs::exists(data / "backup.lock"));
    auto after = Client();
    EXPECT_TRUE(Open(*after, "bob", "bobpw"));
    protocol::Logout(*after, protocol::ProjectLink{}, protocol::SessionRole::Main);

    // Restored over a lost data folder, the server serves the copy's files at once.
    StopServer();
    for (const auto& e : fs::directory_iterator(data.Path())) fs::remove_all(e.path());
    fs::copy(out, data.Path(), fs::copy_options::recursive);
    StartFromFile();
    EXPECT_EQ(ServerLogText().find("backup.lock' is present"), std::string::npos);
    auto restored = Client();
    std::string hash;
    EXPECT_TRUE(Open(*restored, "anna", "secret", &hash));
    EXPECT_FALSE(restored->reports.BackupRefused());
}

TEST_F(BackupTest, AServerThatStartsWithALockWarnsThatEverySessionIsRefused) {
    WriteFile(data / "backup.lock", "");
    StartServer();
    EXPECT_NE(ServerLogText().find("backup.lock' is present: every session is refused while it exists"),
              std::string::npos)
        << ServerLogText();
}

TEST_F(BackupTest, AnInterruptedBackupRemovesItsLockAndItsPartialCopy) {
    WriteFile(ServerRoot() + "/a.txt", "a");
    StartServer();
    auto running = LoggedIn();
    std::atomic<int> asked{0};
    std::ostringstream progress;
    // Stops at the third look: while it waits for the session.
    const BackupOutcome waiting = MakeBackup(Request(backups / "w"), progress, [&] { return ++asked > 2; });
    EXPECT_FALSE(waiting.ok);
    EXPECT_NE(waiting.message.find("interrupted while waiting"), std::string::npos) << waiting.message;
    EXPECT_FALSE(fs::exists(data / "backup.lock"));
    EXPECT_FALSE(fs::exists(backups / "w"));
    protocol::Logout(*running, protocol::ProjectLink{}, protocol::SessionRole::Main);
    ASSERT_TRUE(WaitFor([&] {
        return platform::FileLock::TryTake(data / "sessions.lock", platform::FileLock::Kind::Exclusive).lock != nullptr;
    }));

    // Stops at the first file it copies.
    const BackupOutcome copying = MakeBackup(Request(backups / "c"), progress, [] { return true; });
    EXPECT_FALSE(copying.ok);
    EXPECT_NE(copying.message.find("interrupted while copying; the partial copy was removed"), std::string::npos)
        << copying.message;
    EXPECT_FALSE(fs::exists(data / "backup.lock"));
    EXPECT_FALSE(fs::exists(backups / "c"));
    auto after = Client();
    EXPECT_TRUE(Open(*after, "anna", "secret"));
}

TEST_F(BackupTest, ABackupThatCannotBeMadeSaysWhyAndLeavesWhatWasThere) {
    StartServer();
    WriteFile(backups / "full/old.txt", "an older backup");
    struct Case {
        const char* what;
        std::string out;
        bool lockThere;
        const char* expected;
    };
    const Case cases[] = {
        {"into the data folder", data / "copy", false, "lies inside the data folder"},
        {"over the data folder", data.Path(), false, "lies inside the data folder"},
        {"into a folder in use", backups / "full", false, "is not empty"},
        {"while a lock is there", backups / "new", true, "a backup is running already"},
    };
    for (const Case& c : cases) {
        if (c.lockThere) WriteFile(data / "backup.lock", "");
        std::ostringstream progress;
        const BackupOutcome outcome = MakeBackup(Request(c.out), progress, {});
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_NE(outcome.message.find(c.expected), std::string::npos) << c.what << ": " << outcome.message;
        // A lock that was there stays: it may be another backup's.
        EXPECT_EQ(fs::exists(data / "backup.lock"), c.lockThere) << c.what;
        fs::remove(data / "backup.lock");
    }
    EXPECT_EQ(ReadFile(backups / "full/old.txt"), "an older backup");
    EXPECT_FALSE(fs::exists(backups / "new"));
    EXPECT_FALSE(fs::exists(data / "copy"));
}

}  // namespace
}  // namespace quillet::storage::test
