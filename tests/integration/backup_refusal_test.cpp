// A client that meets a server while its administrator backs it up: the cycle fails, says why in
// the user's language, and succeeds once the backup has ended.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

class BackupRefusalTest : public SyncFixture {};

TEST_F(BackupRefusalTest, TheClientNamesTheBackupAsTheCauseInBothLanguages) {
    StartServer();
    const struct {
        const char* locale;
        std::string line;
    } cases[] = {
        {"LC_ALL=en_US.UTF-8", "Project '" + kProject +
                                   "': the server is making a backup; the project is synchronised once it has finished"},
        {"LC_ALL=de_DE.UTF-8", "Projekt '" + kProject +
                                   "': der Server erstellt eine Datensicherung; das Projekt wird abgeglichen, sobald sie "
                                   "fertig ist"},
    };
    const std::string lock = work / "server/backup.lock";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        environment = {c.locale};
        std::ofstream(lock) << "";
        const RunResult held = RunOnce(a);
        EXPECT_EQ(held.exitCode, 1);
        EXPECT_NE(held.output.find(c.line), std::string::npos) << held.output;
        fs::remove(lock);
        EXPECT_EQ(RunOnce(a).exitCode, 0);
    }
}

}  // namespace
}  // namespace quillet::integration
