// "Restore files..." over the client's own browser and a real server: the project's files from
// both trashes, a file's versions, a restore in place that keeps the current file and one under
// another name; and pictures of the dialog in both languages.

#include "tests/shell/shell_fixture.h"

#include "client/shell/restore_dialog.h"
#include "client/shell/restore_template.h"
#include "client/sync/history_browser.h"
#include "protocol/peer_features.h"
#include "tests/ui/widget_pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace quillet::shell::test {
namespace {

class RestoreDialogTest : public ShellFixture {
protected:
    void SetUp() override {
        StartServer();
        TrashOnServer("2027-01-02/docs/plan.txt", "the first plan", 3);
        TrashOnServer("2027-01-03/docs/plan.txt", "the second plan", 2);
        TrashOnServer("2027-01-03/minutes.txt", "minutes of a meeting", 1);
        WriteFile(ServerRoot() + "/docs/plan.txt", "the current plan");
        WriteFile(clientRoot / "docs/plan.txt", "the current plan");
    }
    // A version in the server's trash, hoursAgo old.
    void TrashOnServer(const std::string& stored, const std::string& bytes, int hoursAgo) {
        const std::string path = data / ("trash/" + storage::test::kProject + "/" + stored);
        WriteFile(path, bytes);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    }
    // The client's browser over the project as its configuration names it; no client runs, so
    // no sync of its own touches the folder meanwhile.
    std::unique_ptr<sync::ProjectHistoryBrowser> Browser() {
        auto project = std::make_unique<ProjectRecord>();
        project->projectName = storage::test::kProject;
        project->elementName = "Project1";
        project->rootFolder = clientRoot.Path();
        project->userName = "anna";
        project->SetUserPassword("secret");
        project->clientName = "PC-1";
        projects.clear();
        projects.push_back(std::move(project));
        return std::make_unique<sync::ProjectHistoryBrowser>(
            sync::HistoryServer{{shared, timing, messages, site}, nullptr, storage::test::kGlobalKey,
                                protocol::feature::kAllKnown},
            base.Path(), projects, clock);
    }
    std::vector<std::unique_ptr<ProjectRecord>> projects;
    static std::vector<std::string> Leaves(const QTreeWidget& tree) {
        std::vector<std::string> texts;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            if (item->childCount() == 0) texts.push_back(item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
        return texts;
    }
    std::vector<std::string> LocalTrash() const {
        std::vector<std::string> contents;
        const auto trash = std::filesystem::path(base.Path()) / "Trash" / storage::test::kProject;
        if (std::filesystem::exists(trash))
            for (const auto& e : std::filesystem::recursive_directory_iterator(trash))
                if (e.is_regular_file()) contents.push_back(ReadFile(e.path().string()));
        return contents;
    }
};

TEST_F(RestoreDialogTest, AVersionIsRestoredInPlaceAndUnderAnotherName) {
    auto browser = Browser();
    CRestoreDialog restore(messages, prompter, *browser);
    EXPECT_EQ(Leaves(restore.FilesTree()), (std::vector<std::string>{"plan.txt", "minutes.txt (deleted)"}));

    restore.ChooseFile("docs/plan.txt");
    QTreeWidget& versions = restore.VersionsTree();
    ASSERT_EQ(versions.topLevelItemCount(), 2);
    EXPECT_EQ(versions.topLevelItem(0)->text(4).toStdString(), "server");
    versions.setCurrentItem(versions.topLevelItem(1));  // the first plan
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    restore.SendCommand(kRestoreButton);
    EXPECT_EQ(ReadFile(clientRoot / "docs/plan.txt"), "the first plan");
    EXPECT_EQ(LocalTrash(), (std::vector<std::string>{"the current plan"}));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("restored"), std::string::npos) << Boxes().back();

    // The deleted file, under another name; a place outside the project is refused.
    restore.ChooseFile("minutes.txt");
    ASSERT_EQ(versions.topLevelItemCount(), 1);
    prompter.QueuePath(base / "outside.txt");
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    restore.SendCommand(kRestoreAsButton);
    EXPECT_FALSE(std::filesystem::exists(base / "outside.txt"));
    EXPECT_NE(Boxes().back().find("not a path inside the project folder"), std::string::npos) << Boxes().back();
    prompter.QueuePath(clientRoot / "old/minutes.txt");
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    restore.SendCommand(kRestoreAsButton);
    EXPECT_EQ(ReadFile(clientRoot / "old/minutes.txt"), "minutes of a meeting");
    EXPECT_FALSE(std::filesystem::exists(clientRoot / "minutes.txt"));
}

TEST_F(RestoreDialogTest, PicturesInBothLanguages) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString kept = qEnvironmentVariable("QUILLET_SCREENSHOT_DIR");
    const QDir folder(kept.isEmpty() ? scratch.path() : kept);
    for (const std::uint16_t language : {std::uint16_t{0x0409}, std::uint16_t{0x0407}}) {
        LoadMessageTable(messages, language);
        const QString suffix = QString::fromStdString(messages[0]);
        auto browser = Browser();
        CRestoreDialog restore(messages, prompter, *browser);
        restore.ChooseFile("docs/plan.txt");
        restore.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&restore));
        for (const int id : {kRestoreProjectLabel, kRestoreFilesLabel, kRestoreVersionsLabel, kRestoreButton,
                             kRestoreAsButton, kRestoreCloseButton})
            quillet::test::ExpectTextFits(restore, id);
        quillet::test::KeepPicture(restore, folder, "restore_files_" + suffix + ".png");
        CMainDialog& d = StartClient({.withProject = false});
        ASSERT_NE(d.Logging(), nullptr);
        quillet::test::ExpectTextFits(*d.Logging(), kRestoreFilesButton);
        dialog.reset();
    }
}

}  // namespace
}  // namespace quillet::shell::test
