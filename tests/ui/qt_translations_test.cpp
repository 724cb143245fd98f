#include "ui/qt_translations.h"

#include "tests/ui/qt_test_application.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet::ui {
namespace {

// What a standard button of Qt's own dialogs reads.
QString CancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtTranslationsTest, QtsOwnTextsFollowTheProgramsLanguageWhileInstalled) {
    test::TestApplication();
    ASSERT_EQ(CancelText(), "Cancel");
    {
        const QtTranslations english(Language::English);
        EXPECT_FALSE(english.Installed());
        EXPECT_EQ(CancelText(), "Cancel");
    }
    {
        const QtTranslations german(Language::German);
        ASSERT_TRUE(german.Installed()) << "Qt's German catalogue (qt6-translations-l10n) is missing";
        EXPECT_EQ(CancelText(), "Abbrechen");
    }
    EXPECT_EQ(CancelText(), "Cancel");
}

}  // namespace
}  // namespace quillet::ui
