// The daily settings backup, the update rule and the root-folder icon.

#include "shared/root_folder_icon.h"
#include "client/maintenance/settings_backup.h"
#include "client/maintenance/update_check.h"
#include "scan/folder_scanner.h"
#include "shared/message_table.h"
#include "shared/zip_util.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillet::shell {
namespace {

using quillet::test::TempFolder;
using namespace quillet::maintenance;

struct WeekdayCase {
    platform::LocalTime date;
    const char* archive;
};

TEST(SettingsBackupTest, ArchiveIsNamedAfterTheWeekday) {
    const WeekdayCase cases[] = {
        {{2024, 1, 1}, "SettingsBackup_Mon.zip"},   {{2024, 2, 27}, "SettingsBackup_Tue.zip"},
        {{2024, 2, 28}, "SettingsBackup_Wed.zip"},  {{2024, 2, 29}, "SettingsBackup_Thu.zip"},
        {{2024, 3, 1}, "SettingsBackup_Fri.zip"},   {{2000, 1, 1}, "SettingsBackup_Sat.zip"},
        {{1970, 1, 4}, "SettingsBackup_Sun.zip"},   {{2023, 12, 31}, "SettingsBackup_Sun.zip"},
        {{2100, 3, 1}, "SettingsBackup_Mon.zip"},   {{1999, 12, 31}, "SettingsBackup_Fri.zip"},
    };
    for (const WeekdayCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
        EXPECT_EQ(SettingsBackupPath("/base", c.date), std::string("/base/Backup/") + c.archive);
    }
}

TEST(SettingsBackupTest, ArchiveHoldsTheConfigurationUnderItsName) {
    TempFolder base;
    std::filesystem::create_directories(base / "Config");
    (void)base.Write("Config/QuilletClient.xml", "<QuilletClient_Config>first</QuilletClient_Config>");
    std::filesystem::create_directories(base / "Backup");
    const platform::LocalTime tuesday{2024, 2, 27, 0, 0, 1};
    ASSERT_TRUE(BackupSettings(base.Path(), tuesday));
    (void)base.Write("Config/QuilletClient.xml", "<QuilletClient_Config>second</QuilletClient_Config>");
    ASSERT_TRUE(BackupSettings(base.Path(), tuesday));

    CZipUtil zip;
    ASSERT_TRUE(zip.ExtractFile(base / "Backup/SettingsBackup_Tue.zip", "QuilletClient.xml", base / "out.xml"));
    EXPECT_EQ(TempFolder::Read(base / "out.xml"), "<QuilletClient_Config>second</QuilletClient_Config>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base / "Backup"), {}), 1);
}

// The configuration holds the stored passwords and the global key: so does every backup of it,
// also one that replaces an archive anyone could read.
TEST(SettingsBackupTest, ArchiveIsReadableByItsUserOnly) {
    using std::filesystem::perms;
    TempFolder base;
    std::filesystem::create_directories(base / "Config");
    (void)base.Write("Config/QuilletClient.xml", "<QuilletClient_Config>secret</QuilletClient_Config>");
    std::filesystem::create_directories(base / "Backup");
    const platform::LocalTime monday{2024, 1, 1, 0, 0, 1};
    const std::string archive = SettingsBackupPath(base.Path(), monday);
    (void)base.Write("Backup/" + archive.substr(archive.rfind('/') + 1), "an old archive");
    std::filesystem::permissions(archive, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(BackupSettings(base.Path(), monday));
        EXPECT_EQ(std::filesystem::status(archive).permissions() & perms::all, perms::owner_read | perms::owner_write);
    }
}

TEST(SettingsBackupTest, MissingConfigurationKeepsLastWeeksArchive) {
    TempFolder base;
    std::filesystem::create_directories(base / "Config");
    (void)base.Write("Config/QuilletClient.xml", "<QuilletClient_Config>kept</QuilletClient_Config>");
    std::filesystem::create_directories(base / "Backup");
    const platform::LocalTime wednesday{2024, 2, 28};
    ASSERT_TRUE(BackupSettings(base.Path(), wednesday));
    std::filesystem::remove(base / "Config/QuilletClient.xml");
    EXPECT_FALSE(BackupSettings(base.Path(), {2024, 3, 6}));

    CZipUtil zip;
    ASSERT_TRUE(zip.ExtractFile(base / "Backup/SettingsBackup_Wed.zip", "QuilletClient.xml", base / "out.xml"));
    EXPECT_EQ(TempFolder::Read(base / "out.xml"), "<QuilletClient_Config>kept</QuilletClient_Config>");
    EXPECT_FALSE(std::filesystem::exists(base / "Backup/SettingsBackup_Wed.zip.new"));
}

struct VersionCase {
    const char* answer;
    bool newer;
};

TEST(UpdateCheckTest, PublishedVersionIsRoundedToTwoDecimals) {
    const VersionCase cases[] = {
        {"6.21", false}, {"6.214", false}, {"6.2149", false}, {"6.215", true}, {"6.22", true},
        {"6.3", true},   {"7", true},      {"6.2", false},    {"  6.22\n", true}, {"6.22beta", true},
        {"v6.30", false}, {"", false},     {"-7", false},     {"99999999999999999999999", true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(IsNewerVersion(c.answer), c.newer);
    }
}

TEST(UpdateCheckTest, NoticeOnlyForANewerAnswerAndNothingWithoutASource) {
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    std::vector<std::string> asked;
    auto serving = [&asked](std::string body) {
        return [&asked, body](const std::string& path) -> std::optional<std::string> {
            asked.push_back(path);
            return body;
        };
    };
    EXPECT_EQ(CheckForUpdate(serving("6.22"), messages), messages[51]);
    EXPECT_EQ(CheckForUpdate(serving("6.21"), messages), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"/helper/getappversion.php", "/helper/getappversion.php"}));
    EXPECT_EQ(CheckForUpdate([](const std::string&) { return std::optional<std::string>{}; }, messages),
              std::nullopt);
    EXPECT_EQ(CheckForUpdate(WebBodyFetch{}, messages), std::nullopt);
}

// Records the files a scan would list.
class ListedFiles final : public scan::ScanSink {
public:
    void BeginFolder(int, std::string_view) override {}
    void AddFile(int, const scan::ScannedFile& file) override { names.emplace_back(file.name); }
    void EndFolder(std::string_view) override {}
    void Finish(std::string_view) override {}
    std::vector<std::string> names;
};

TEST(RootFolderIconTest, MarksTheRootWithFilesTheScanNeverRecords) {
    TempFolder root;
    (void)root.Write("report.txt", "data");
    SetRootFolderIcon({root.Path()}, "<svg/>");

    EXPECT_EQ(TempFolder::Read(root / kFolderIconName), "<svg/>");
    EXPECT_EQ(TempFolder::Read(root / kDirectoryFileName), DirectoryFileText(root / kFolderIconName));
    const scan::ScanFilter filter;
    scan::FolderScanner scanner(root.Path(), filter);
    ListedFiles listed;
    (void)scanner.Scan(listed);
    EXPECT_EQ(listed.names, std::vector<std::string>{"report.txt"});
}

TEST(RootFolderIconTest, ExistingFilesStayAndMissingRootsAreSkipped) {
    TempFolder root;
    (void)root.Write(".directory", "[Desktop Entry]\nIcon=folder-music\n");
    TempFolder elsewhere;
    const std::string missing = elsewhere / "gone";
    SetRootFolderIcon({missing, root.Path()}, "<svg/>");

    EXPECT_EQ(TempFolder::Read(root / ".directory"), "[Desktop Entry]\nIcon=folder-music\n");
    EXPECT_EQ(TempFolder::Read(root / kFolderIconName), "<svg/>");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace quillet::shell
