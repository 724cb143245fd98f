#include "passwordtool/hashwright_dlg.h"

#include "passwordtool/hashwright_template.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "tests/ui/qt_test_application.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillet::hashwright {
namespace {

constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint16_t kGermanGermany = 0x0407;

bool IsLowerHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Types text key by key; unlike QTest::keyClicks it takes letters beyond ASCII.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

class HashwrightTest : public testing::Test {
protected:
    HashwrightTest() : site_(SiteSettings::BuiltIn()) {
        test::TestApplication();
        LoadMessageTable(english_, kEnglishUs);
        LoadMessageTable(german_, kGermanGermany);
    }

    std::unique_ptr<CHashwrightDlg> OpenDialog(const MessageTable& messages) {
        auto dialog = std::make_unique<CHashwrightDlg>(messages, site_);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->Control(kPasswordEdit)->setFocus();
        return dialog;
    }

    // Types `password` into the entry field and presses "Generate".
    static void Generate(CHashwrightDlg& dialog, const std::string& password) {
        dialog.SetControlText(kPasswordEdit, password);
        QTest::mouseClick(dialog.Control(kGenerateButton), Qt::LeftButton);
    }

    SiteSettings site_;
    MessageTable english_;
    MessageTable german_;
};

TEST_F(HashwrightTest, EnglishDialogShowsEveryControlWithItsText) {
    const auto dialog = OpenDialog(english_);
    struct ControlCase {
        int id;
        const char* className;
        const char* text;
    };
    const ControlCase cases[] = {
        {kPasswordLabel, "QLabel", "Enter password:"},
        {kPasswordEdit, "QLineEdit", ""},
        {kGenerateButton, "QPushButton", "Generate"},
        {kHashLabel, "QLabel", "Password hash for server (server remote and user login):"},
        {kHashField, "QLineEdit", ""},
        {kEncryptedLabel, "QLabel",
         "Encrypted password for client (user login) and server (GlobalKey):"},
        {kEncryptedField, "QLineEdit", ""},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* control = dialog->Control(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), c.className);
        EXPECT_TRUE(control->isVisible());
        EXPECT_EQ(dialog->ControlText(c.id), c.text);
    }
    EXPECT_EQ(dialog->WindowText(), "Quillet - Password generator");
    EXPECT_EQ(dialog->TemplateId(), kDialogId);
    EXPECT_FALSE(dialog->windowIcon().isNull());
}

TEST_F(HashwrightTest, GermanDialogShowsEveryTextInGerman) {
    const auto dialog = OpenDialog(german_);
    ASSERT_EQ(german_[0], "DE");
    const std::pair<int, int> controls[] = {{kPasswordLabel, kPasswordLabelSlot},
                                            {kGenerateButton, kGenerateSlot},
                                            {kHashLabel, kHashLabelSlot},
                                            {kEncryptedLabel, kEncryptedLabelSlot}};
    for (const auto& [id, slot] : controls) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(german_[slot].empty());
        EXPECT_EQ(dialog->ControlText(id), german_[slot]);
        EXPECT_NE(dialog->ControlText(id), english_[slot]);
    }
    EXPECT_EQ(dialog->WindowText(), "Quillet - " + german_[kTitleSlot]);
    EXPECT_NE(german_[kTitleSlot], english_[kTitleSlot]);
}

TEST_F(HashwrightTest, LayoutFollowsTheTemplate) {
    const auto dialog = OpenDialog(english_);
    const ui::DialogBaseUnits base = dialog->BaseUnits();
    EXPECT_EQ(dialog->size(), QSize(ui::HorizontalUnitsToPixels(413, base),
                                    ui::VerticalUnitsToPixels(149, base)));
    EXPECT_EQ(dialog->Control(kGenerateButton)->geometry(),
              ui::DialogRectToPixels(183, 42, 50, 14, base));
    EXPECT_EQ(dialog->Control(kEncryptedField)->geometry(),
              ui::DialogRectToPixels(12, 126, 390, 14, base));

    auto* password = dialog->ControlAs<QLineEdit>(kPasswordEdit);
    EXPECT_EQ(password->maxLength(), kPasswordMaxLength);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);  // shown in plain text
    EXPECT_FALSE(password->isReadOnly());
    for (const int id : {kHashField, kEncryptedField}) {
        auto* field = dialog->ControlAs<QLineEdit>(id);
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_TRUE(field->alignment() & Qt::AlignHCenter);
    }
    EXPECT_EQ(dialog->DefaultButtonId(), 0);
    EXPECT_FALSE(dialog->ControlAs<QPushButton>(kGenerateButton)->isDefault());
}

TEST_F(HashwrightTest, EveryTextFitsItsControlInBothLanguages) {
    for (const MessageTable* messages : {&english_, &german_}) {
        const auto dialog = OpenDialog(*messages);
        SCOPED_TRACE((*messages)[0]);
        for (const int id : {kPasswordLabel, kHashLabel, kEncryptedLabel}) {
            auto* label = dialog->ControlAs<QLabel>(id);
            const QFontMetrics metrics(label->font());
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << id;
            EXPECT_LE(metrics.height(), label->height()) << id;
        }
        auto* button = dialog->ControlAs<QPushButton>(kGenerateButton);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QSize needed = button->style()->sizeFromContents(
            QStyle::CT_PushButton, &option,
            QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text()), button);
        EXPECT_LE(needed.width(), button->width());
        EXPECT_LE(QFontMetrics(button->font()).height(), button->height());
        // The widest hash form (64 characters) fits the result fields.
        auto* field = dialog->ControlAs<QLineEdit>(kEncryptedField);
        EXPECT_LT(QFontMetrics(field->font()).horizontalAdvance(QString(64, QLatin1Char('d'))),
                  field->width());
    }
}

TEST_F(HashwrightTest, ThirtyFirstCharacterCannotBeTyped) {
    const auto dialog = OpenDialog(english_);
    QWidget* field = dialog->Control(kPasswordEdit);
    Type(field, QString(31, QLatin1Char('x')));
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), std::string(30, 'x'));

    dialog->SetControlText(kPasswordEdit, "");
    Type(field, QString(31, QChar(0x00E4)));  // ä: one character, two UTF-8 bytes
    EXPECT_EQ(QString::fromStdString(dialog->ControlText(kPasswordEdit)),
              QString(30, QChar(0x00E4)));
}

TEST_F(HashwrightTest, BlanksAroundThePasswordGiveTheSameFormsAsWithout) {
    const auto dialog = OpenDialog(english_);
    Generate(*dialog, "Quill3t!");
    const std::string hash = dialog->ControlText(kHashField);
    const std::string encrypted = dialog->ControlText(kEncryptedField);
    EXPECT_EQ(hash, HashPassword("Quill3t!", site_));
    EXPECT_EQ(encrypted, EncryptText("Quill3t!", site_));
    for (const char* typed : {"  Quill3t!", "Quill3t!   ", " \tQuill3t! \t", "\t Quill3t!"}) {
        SCOPED_TRACE(typed);
        Generate(*dialog, typed);
        EXPECT_EQ(dialog->ControlText(kHashField), hash);
        EXPECT_EQ(dialog->ControlText(kEncryptedField), encrypted);
        EXPECT_EQ(dialog->ControlText(kPasswordEdit), typed);  // the field keeps what was typed
    }
    // Inner blanks belong to the password.
    Generate(*dialog, "Quill 3t!");
    EXPECT_NE(dialog->ControlText(kHashField), hash);
}

TEST_F(HashwrightTest, TypedPasswordWithBlanksGeneratesLikeTheTrimmedOne) {
    const auto dialog = OpenDialog(english_);
    QTest::keyClicks(dialog->Control(kPasswordEdit), QStringLiteral("  geheim  "));
    QTest::mouseClick(dialog->Control(kGenerateButton), Qt::LeftButton);
    EXPECT_EQ(dialog->ControlText(kHashField), HashPassword("geheim", site_));
    EXPECT_EQ(dialog->ControlText(kEncryptedField), EncryptText("geheim", site_));
}

TEST_F(HashwrightTest, EmptyOrBlankPasswordHashesTheSaltAloneAndEncryptsToNothing) {
    std::string salt = site_.passwordSaltPrefix + site_.passwordSaltSuffix;
    Md5 md5;
    md5.Update(salt.data(), salt.size());
    std::uint8_t digest[16];
    md5.Final(digest);
    const std::string saltDigest = HexLower(digest, sizeof digest);

    const auto dialog = OpenDialog(english_);
    for (const char* typed : {"", "   ", "\t"}) {
        SCOPED_TRACE(typed);
        dialog->SetControlText(kEncryptedField, "stale");
        Generate(*dialog, typed);
        EXPECT_EQ(dialog->ControlText(kHashField), saltDigest);
        EXPECT_EQ(dialog->ControlText(kEncryptedField), "");
    }
}

TEST_F(HashwrightTest, FormsHaveTheirLengthsAndRepeatForTheSameInput) {
    struct LengthCase {
        const char* password;
        std::size_t encryptedLength;
    };
    const LengthCase cases[] = {
        {"a", 32},
        {"fifteen-bytes!!", 32},
        {"sixteen-bytes!!!", 64},
        {"thirty-characters-long-passwd", 64},  // 29 bytes
        {"ÄÖÜäöüßÄÖÜäöüß", 64},                  // 14 characters, 28 bytes
        {"ÄÖÜäöüßÄÖÜäöüßÄÖ", 96},                // 16 characters, 32 bytes
    };
    const auto dialog = OpenDialog(english_);
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.password);
        Generate(*dialog, c.password);
        const std::string hash = dialog->ControlText(kHashField);
        const std::string encrypted = dialog->ControlText(kEncryptedField);
        EXPECT_EQ(hash.size(), 32u);
        EXPECT_TRUE(IsLowerHex(hash));
        EXPECT_EQ(encrypted.size(), c.encryptedLength);
        EXPECT_TRUE(IsLowerHex(encrypted));
        Generate(*dialog, c.password);
        EXPECT_EQ(dialog->ControlText(kHashField), hash);
        EXPECT_EQ(dialog->ControlText(kEncryptedField), encrypted);
    }
}

TEST_F(HashwrightTest, UmlautPasswordIsHashedAsUtf8AndDecryptsBack) {
    const auto dialog = OpenDialog(english_);
    const std::string password = "Grüße aus Köln";
    Type(dialog->Control(kPasswordEdit), QString::fromUtf8(password.c_str()));
    QTest::mouseClick(dialog->Control(kGenerateButton), Qt::LeftButton);
    EXPECT_EQ(dialog->ControlText(kHashField), HashPassword(password, site_));
    const std::string encrypted = dialog->ControlText(kEncryptedField);
    EXPECT_EQ(encrypted.size(), 64u);  // 17 UTF-8 bytes
    EXPECT_EQ(DecryptText(encrypted, site_), password);
}

TEST_F(HashwrightTest, EnterAndEscapeEndTheDialog) {
    {
        const auto dialog = OpenDialog(english_);
        QTest::keyClicks(dialog->Control(kPasswordEdit), QStringLiteral("abc"));
        QTest::keyClick(dialog->Control(kPasswordEdit), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->ControlText(kHashField), "");  // Enter is not "Generate"
    }
    {
        const auto dialog = OpenDialog(english_);
        QTest::keyClick(dialog->Control(kPasswordEdit), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
}

TEST_F(HashwrightTest, EnterOnTheFocusedGenerateButtonGenerates) {
    const auto dialog = OpenDialog(english_);
    dialog->SetControlText(kPasswordEdit, "abc");
    dialog->Control(kGenerateButton)->setFocus();
    QTest::keyClick(dialog->Control(kGenerateButton), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ControlText(kHashField), HashPassword("abc", site_));
}

}  // namespace
}  // namespace quillet::hashwright
