#include "passwordtool/hashwright_app.h"

#include "tests/ui/qt_test_application.h"
#include "ui/scripted_prompter.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::hashwright {
namespace {

// Points the program at one site settings file for the life of the object.
class SiteFileScope {
public:
    explicit SiteFileScope(const QString& path) : before_(qgetenv("QUILLET_SITE")) {
        qputenv("QUILLET_SITE", path.toUtf8());
    }
    ~SiteFileScope() {
        if (before_.isNull()) {
            qunsetenv("QUILLET_SITE");
        } else {
            qputenv("QUILLET_SITE", before_);
        }
    }

private:
    QByteArray before_;
};

TEST(HashwrightAppTest, RunsTheDialogUntilItIsClosed) {
    test::TestApplication();
    SiteFileScope site(QString::fromUtf8(QUILLET_SOURCE_DIR "/config/QuilletSite.xml"));
    ui::ScriptedPrompter prompter;
    QString shownTitle;
    const QObject scope;  // a timer still pending when the test ends dies with it
    QTimer::singleShot(0, &scope, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownTitle = dialog->windowTitle();
        dialog->reject();
    });
    CHashwrightApp app(prompter);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(shownTitle.startsWith(QStringLiteral("Quillet - ")));
    EXPECT_TRUE(prompter.Asked().empty());
}

TEST(HashwrightAppTest, RefusedSiteSettingsAreShownAndTheDialogNeverOpens) {
    test::TestApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("QuilletSite.xml"));
    std::ofstream(path.toStdString())
        << "<?xml version=\"1.0\"?>\n<QuilletSite><PasswordSaltPrefix>toolongsalt"
           "</PasswordSaltPrefix></QuilletSite>\n";
    SiteFileScope site(path);
    ui::ScriptedPrompter prompter;
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    bool dialogShown = false;
    const QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    CHashwrightApp app(prompter);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    const ui::MessageRequest& asked = prompter.Asked()[0].message;
    EXPECT_EQ(asked.icon, ui::MessageIcon::Error);
    EXPECT_EQ(asked.buttons, ui::MessageButtons::Ok);
    EXPECT_EQ(asked.title.rfind("Quillet - ", 0), 0u);
    EXPECT_NE(asked.text.find("PasswordSaltPrefix"), std::string::npos) << asked.text;
    EXPECT_TRUE(prompter.AllAsScripted());
}

}  // namespace
}  // namespace quillet::hashwright
