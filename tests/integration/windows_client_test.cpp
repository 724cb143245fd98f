// The Windows client (cross-built, run under wine) against the Linux server, with a Linux client
// on the other side: a tree travels both ways, a conflict keeps both versions, a deletion travels.
// The Windows stage of make test names the Windows programs' folder in QUILLET_WINDOWS_BIN.

#include "platform/environment.h"
#include "tests/integration/sync_fixture.h"

#include <ctime>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

class WindowsClientTest : public SyncFixture {
protected:
    void SetUp() override {
        const auto folder = platform::GetEnv("QUILLET_WINDOWS_BIN");
        if (!folder || folder->empty()) GTEST_SKIP() << "no Windows build named (QUILLET_WINDOWS_BIN; make test runs it)";
        const std::string wine = platform::GetEnv("QUILLET_WINE").value_or("/usr/bin/wine");
        // Wine's drive Z: is the Linux root.
        a.program = {wine, *folder + "/QuilletClient.exe"};
        a.drive = "Z:";
    }
    void SyncWindows() {
        const RunResult r = RunOnce(a);
        ASSERT_EQ(r.exitCode, 0) << "Windows client output:\n" << r.output;
    }
};

// "NAME (conflict YYYY-MM-DD HHMMSS CLIENT).EXT", the kept version's time in local time: wine
// takes the time zone of this machine.
std::string ConflictCopy(const std::string& stem, const std::string& extension, std::int64_t seconds,
                         const std::string& client) {
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&at, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &parts);
    return stem + " (conflict " + stamp + " " + client + ")" + extension;
}

TEST_F(WindowsClientTest, ATreeTravelsBothWaysAConflictKeepsBothVersionsAndADeletionTravels) {
    StartServer();
    // Windows to Linux, in folders two deep and with a name beyond ASCII.
    Put(a.root, "readme.txt", "from Windows", kT1);
    Put(a.root, "docs/plan.txt", "the plan", kT1 + 10);
    Put(a.root, "docs/deep/Grüße.bin", std::string(70000, 'w'), kT1 + 20);
    SyncWindows();
    SyncOk(b);
    Tree expected{{"readme.txt", {"from Windows", kT1}},
                  {"docs/plan.txt", {"the plan", kT1 + 10}},
                  {"docs/deep/Grüße.bin", {std::string(70000, 'w'), kT1 + 20}}};
    ExpectSameTrees(expected);

    // Linux to Windows.
    Put(b.root, "linux/notes.txt", "from Linux", kT1 + 30);
    SyncOk(b);
    SyncWindows();
    expected["linux/notes.txt"] = {"from Linux", kT1 + 30};
    ExpectSameTrees(expected);

    // Both change one file; Linux syncs first, so the Windows client finds the conflict. Its own
    // version is the newer and goes up; the server's is kept beside it.
    Put(b.root, "docs/plan.txt", "Linux's plan", kT1 + 40);
    Put(a.root, "docs/plan.txt", "Windows's plan", kT1 + 50);
    SyncOk(b);
    SyncWindows();
    const std::string copy = "docs/" + ConflictCopy("plan", ".txt", kT1 + 40, a.name);
    SyncWindows();  // the copy goes up as a new file
    SyncOk(b);
    expected["docs/plan.txt"] = {"Windows's plan", kT1 + 50};
    expected[copy] = {"Linux's plan", kT1 + 40};
    ExpectSameTrees(expected);

    // A deletion on Windows reaches Linux and the server.
    fs::remove(fs::path(a.root) / "readme.txt");
    SyncWindows();
    SyncOk(b);
    expected.erase("readme.txt");
    ExpectSameTrees(expected);
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / "readme.txt"));
}

}  // namespace
}  // namespace quillet::integration
