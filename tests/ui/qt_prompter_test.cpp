#include "ui/qt_prompter.h"

#include "tests/ui/qt_test_application.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quillet::ui {
namespace {

TEST(QtPrompterTest, FileFiltersBecomeQtFilterText) {
    struct FilterCase {
        std::vector<FileFilter> filters;
        const char* expected;
    };
    const std::vector<FilterCase> cases{
        {{}, ""},
        {{{"XML files", "*.xml"}}, "XML files (*.xml)"},
        {{{"Logs", "*.log; *.txt"}, {"All files", "*"}}, "Logs (*.log *.txt);;All files (*)"},
        {{{"Übersicht", "*.xml;;"}}, "Übersicht (*.xml)"},
    };
    for (const FilterCase& c : cases) {
        EXPECT_EQ(QtFileFilter(c.filters), QString::fromUtf8(c.expected));
    }
}

TEST(QtPrompterTest, QtButtonsMapBackToTheAnswersTheBoxOffers) {
    const MessageButtons boxes[] = {MessageButtons::Ok, MessageButtons::OkCancel,
                                    MessageButtons::YesNo, MessageButtons::YesNoCancel,
                                    MessageButtons::RetryCancel};
    const MessageAnswer answers[] = {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes,
                                     MessageAnswer::No, MessageAnswer::Retry};
    for (const MessageButtons box : boxes) {
        for (const MessageAnswer answer : answers) {
            const bool offered = BoxOffers(box, answer);
            EXPECT_EQ(QtButtons(box).testFlag(QtButton(answer)), offered);
            EXPECT_EQ(AnswerFromQt(QtButton(answer), box),
                      offered ? answer : ClosingAnswer(box));
        }
        EXPECT_EQ(AnswerFromQt(QMessageBox::NoButton, box), ClosingAnswer(box));
    }
}

// Runs `act` on the message box as soon as it shows, unless `scope` is gone by then.
void WhenBoxShows(const QObject& scope, std::function<void(QMessageBox&)> act) {
    QTimer::singleShot(0, &scope, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

TEST(QtPrompterTest, MessageBoxShowsTheRequestAndReturnsTheClickedButton) {
    test::TestApplication();
    QtPrompter prompter;
    const QObject scope;
    QString seenTitle;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    WhenBoxShows(scope, [&](QMessageBox& box) {
        seenTitle = box.windowTitle();
        seenText = box.text();
        seenIcon = box.icon();
        box.button(QMessageBox::No)->click();
    });
    const MessageAnswer answer = prompter.ShowMessage(
        {"Quillet - Größe", "Datei <b>löschen</b>?", MessageButtons::YesNoCancel,
         MessageIcon::Warning});
    EXPECT_EQ(answer, MessageAnswer::No);
    EXPECT_EQ(seenTitle, QString::fromUtf8("Quillet - Größe"));
    EXPECT_EQ(seenText, QString::fromUtf8("Datei <b>löschen</b>?"));
    EXPECT_EQ(seenIcon, QMessageBox::Warning);
}

TEST(QtPrompterTest, EscapeOnAMessageBoxGivesItsClosingAnswer) {
    test::TestApplication();
    QtPrompter prompter;
    const QObject scope;
    for (const MessageButtons buttons : {MessageButtons::YesNo, MessageButtons::OkCancel}) {
        WhenBoxShows(scope, [](QMessageBox& box) { box.reject(); });
        EXPECT_EQ(prompter.ShowMessage({"t", "x", buttons, MessageIcon::Error}),
                  ClosingAnswer(buttons));
    }
}

}  // namespace
}  // namespace quillet::ui
