// The main dialog as the user sees it: controls, texts, limits, "Read Config-XML", and how a
// long action keeps the window alive while refusing a second one.

#include "remote_fixture.h"

#include "shared/text_forms.h"
#include "tests/protocol/scripted_peer.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>

namespace quillet::remote::test {
namespace {

class ServerRemoteDlgTest : public RemoteFixture {};

TEST_F(ServerRemoteDlgTest, ShowsEveryControlWithItsTextAndLimit) {
    const auto dialog = OpenDialog();
    struct ControlCase {
        int id;
        const char* className;
        const char* text;
        int maxLength;  // for edit fields
    };
    const ControlCase cases[] = {
        {kReadConfigButton, "QPushButton", "Read Config-XML", 0},
        {kAddressLabel, "QLabel", "Server address", 0},
        {kAddressEdit, "QLineEdit", nullptr, 30},
        {kPortLabel, "QLabel", "Server listen port", 0},
        {kPortEdit, "QLineEdit", nullptr, 10},
        {kGlobalKeyLabel, "QLabel", "Global key", 0},
        {kGlobalKeyEdit, "QLineEdit", nullptr, 40},
        {kPasswordLabel, "QLabel", "Password", 0},
        {kPasswordEdit, "QLineEdit", nullptr, 30},
        {kChangeButton, "QPushButton", "Change...", 0},
        {kPingButton, "QPushButton", "Ping server", 0},
        {kUploadButton, "QPushButton", "Upload XML", 0},
        {kDownloadButton, "QPushButton", "Download logs", 0},
        {kStatusLine, "QLabel", "Welcome", 0},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* control = dialog->Control(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), c.className);
        EXPECT_TRUE(control->isVisible());
        if (c.text) {
            EXPECT_EQ(dialog->ControlText(c.id), c.text);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(edit->maxLength(), c.maxLength);
            // Bullets for the password alone; the administrator checks address, port and key by eye.
            EXPECT_EQ(edit->echoMode(), c.id == kPasswordEdit ? QLineEdit::Password : QLineEdit::Normal);
        }
    }
    EXPECT_EQ(dialog->WindowText(), "Quillet - Server remote access");
    EXPECT_EQ(dialog->TemplateId(), kMainDialogId);
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_TRUE(dialog->ControlAs<QLabel>(kStatusLine)->alignment() & Qt::AlignHCenter);
}

TEST_F(ServerRemoteDlgTest, LayoutFollowsTheTemplate) {
    const auto dialog = OpenDialog();
    const ui::DialogBaseUnits units = dialog->BaseUnits();
    EXPECT_EQ(dialog->size(), QSize(ui::HorizontalUnitsToPixels(321, units),
                                    ui::VerticalUnitsToPixels(232, units)));
    EXPECT_EQ(dialog->Control(kPasswordEdit)->geometry(),
              ui::DialogRectToPixels(96, 108, 156, 14, units));
    EXPECT_EQ(dialog->Control(kChangeButton)->geometry(),
              ui::DialogRectToPixels(258, 108, 50, 14, units));
    EXPECT_EQ(dialog->Control(kStatusLine)->geometry(),
              ui::DialogRectToPixels(6, 198, 312, 25, units));
}

TEST_F(ServerRemoteDlgTest, GermanDialogShowsGermanTexts) {
    MessageTable german;
    LoadMessageTable(german, 0x0407);
    CQuilletServerRemoteDlg dialog(german, site, timing, prompter, work.Path());
    const std::pair<int, int> controls[] = {
        {kReadConfigButton, slot::kReadConfigXml}, {kAddressLabel, slot::kServerAddress},
        {kPortLabel, slot::kServerListenPort},     {kGlobalKeyLabel, slot::kGlobalKey},
        {kPasswordLabel, slot::kPassword},         {kChangeButton, slot::kChange},
        {kPingButton, slot::kPingServer},          {kUploadButton, slot::kUploadXml},
        {kDownloadButton, slot::kDownloadLogs},    {kStatusLine, slot::kWelcome}};
    for (const auto& [id, textSlot] : controls) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dialog.ControlText(id), german[textSlot]);
        EXPECT_NE(dialog.ControlText(id), messages[textSlot]);
    }
    EXPECT_EQ(dialog.WindowText(), "Quillet - " + german[slot::kServerRemoteTitle]);
}

TEST_F(ServerRemoteDlgTest, PortFieldTakesTenDigitsAndNothingElse) {
    const auto dialog = OpenDialog();
    QWidget* port = dialog->Control(kPortEdit);
    dialog->SetControlText(kPortEdit, "");
    port->setFocus();
    QTest::keyClicks(port, "5a0-0 0.0123456789");
    EXPECT_EQ(dialog->ControlText(kPortEdit), "5000012345");
}

TEST_F(ServerRemoteDlgTest, EnterDoesNotEndTheProgram) {
    const auto dialog = OpenDialog();
    dialog->Control(kAddressEdit)->setFocus();
    QTest::keyClick(dialog->Control(kAddressEdit), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ServerRemoteDlgTest, ReadConfigFillsTheFieldsFromThePreConfigurationFile) {
    const std::string path = WritePreConfiguration(
        "QLT_Office_anna.xml",
        {{"Server", "192.168.1.20"}, {"ListenPort", "50123"},
         {"GlobalKey", EncryptText("Schlüssel-42", site)},
         {"PasswordRemote", EncryptText("fern", site)}, {"Local_IP", "10.0.0.7"}});
    const auto dialog = OpenDialog();
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(path);
    dialog->SendCommand(kReadConfigButton);
    EXPECT_EQ(dialog->ControlText(kAddressEdit), "10.0.0.7");
    EXPECT_EQ(dialog->ControlText(kPortEdit), "50123");
    EXPECT_EQ(dialog->ControlText(kGlobalKeyEdit), "Schlüssel-42");
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), "fern");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], messages[slot::kNeedConfigFile]);
    EXPECT_TRUE(prompter.AllAsScripted());
}

// What the setup program writes: "Server", no "Local_IP".
TEST_F(ServerRemoteDlgTest, ReadConfigFillsTheAddressFromTheFileTheSetupWrote) {
    const std::string path = WritePreConfiguration(
        "QLT_Office_anna.xml", {{"Server", "192.168.1.20"}, {"ListenPort", "50123"}, {"IsVM", "false"}});
    const auto dialog = OpenDialog();
    dialog->SetControlText(kAddressEdit, "");
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(path);
    dialog->SendCommand(kReadConfigButton);
    EXPECT_EQ(dialog->ControlText(kAddressEdit), "192.168.1.20");
    EXPECT_EQ(dialog->ControlText(kPortEdit), "50123");
}

TEST_F(ServerRemoteDlgTest, ReadConfigKeepsKeyAndPasswordThatTheFileLacksButEmptiesTheAddress) {
    const std::string path = WritePreConfiguration(
        "pre.xml", {{"ListenPort", "50000"}, {"GlobalKey", ""}, {"Local_IP", ""}});
    const auto dialog = OpenDialog();
    dialog->SetControlText(kAddressEdit, "server.local");
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(path);
    dialog->SendCommand(kReadConfigButton);
    EXPECT_EQ(dialog->ControlText(kAddressEdit), "");
    EXPECT_EQ(dialog->ControlText(kPortEdit), "50000");
    EXPECT_EQ(dialog->ControlText(kGlobalKeyEdit), storage::test::kGlobalKey);
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), storage::test::kRemotePassword);
}

TEST_F(ServerRemoteDlgTest, UnreadableConfigLeavesTheFieldsAsTheyWere) {
    struct FileCase {
        const char* name;
        const char* content;  // nullptr: the file does not exist
    };
    const FileCase cases[] = {
        {"broken.xml", "<Client_PreConfiguration><Local_IP>1.2.3.4"},
        {"other.xml", "<QuilletClient><Local_IP>1.2.3.4</Local_IP></QuilletClient>"},
        {"missing.xml", nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = OpenDialog();
        dialog->SetControlText(kAddressEdit, "server.local");
        const std::string path = c.content ? files.Write(c.name, c.content) : files / c.name;
        prompter.QueueAnswer(ui::MessageAnswer::Ok);
        prompter.QueuePath(path);
        prompter.QueueAnswer(ui::MessageAnswer::Ok);
        dialog->SendCommand(kReadConfigButton);
        EXPECT_EQ(Boxes().back(), "Unable to read configuration!");
        EXPECT_EQ(dialog->ControlText(kAddressEdit), "server.local");
        EXPECT_EQ(dialog->ControlText(kPasswordEdit), storage::test::kRemotePassword);
    }
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(ServerRemoteDlgTest, CancelledReadConfigChangesNothing) {
    const auto dialog = OpenDialog();
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(std::nullopt);
    dialog->SendCommand(kReadConfigButton);
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), storage::test::kRemotePassword);
    EXPECT_EQ(Status(*dialog), "Welcome");
    EXPECT_TRUE(prompter.AllAsScripted());
}

// A server that takes the connection and then says nothing until the test lets it go.
class SilentServer {
public:
    SilentServer()
        : peer_([this](protocol::test::PeerLink& link, protocol::test::ScriptedPeer&) {
              (void)link.Read(37, 5000);  // the session-key request
              while (!release_.load()) protocol::test::PeerLink::Pause(5);
              link.Close();
          }) {}
    ~SilentServer() { Release(); }
    [[nodiscard]] std::uint16_t Port() const { return peer_.Port(); }
    void Release() { release_.store(true); }

private:
    std::atomic<bool> release_{false};
    protocol::test::ScriptedPeer peer_;
};

TEST_F(ServerRemoteDlgTest, LongActionKeepsTheWindowAliveAndRefusesASecondOne) {
    timing.remoteReplyTimeoutMs = 20000;  // the server's silence, not the time-out, decides
    SilentServer silent;
    const auto dialog = OpenDialog();
    dialog->SetControlText(kAddressEdit, "127.0.0.1");
    dialog->SetControlText(kPortEdit, std::to_string(silent.Port()));
    dialog->SendCommand(kDownloadButton);
    ASSERT_TRUE(dialog->ActionRunning());
    EXPECT_EQ(Status(*dialog), "Download in progress...");

    // The user-interface thread is free: events are served while the action waits.
    bool served = false;
    QTimer::singleShot(0, dialog.get(), [&] { served = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return served; }, 5000));
    dialog->repaint();
    EXPECT_TRUE(dialog->ActionRunning());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    for (const int id : {kReadConfigButton, kChangeButton, kPingButton, kUploadButton, kDownloadButton}) {
        EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
    }

    // A second action, even through its command, is refused.
    for (const int id : {kPingButton, kUploadButton, kChangeButton, kReadConfigButton}) {
        dialog->SendCommand(id);
    }
    EXPECT_EQ(Status(*dialog), "Download in progress...");
    EXPECT_TRUE(prompter.Asked().empty());

    silent.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ActionRunning(); }, 10000));
    EXPECT_NE(Status(*dialog), "Download in progress...");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialog->Control(kPingButton)->isEnabled());
}

TEST_F(ServerRemoteDlgTest, ClosingDuringAnActionEndsTheWindowOnceTheActionHasStopped) {
    timing.remoteReplyTimeoutMs = 20000;
    SilentServer silent;
    const auto dialog = OpenDialog();
    dialog->SetControlText(kAddressEdit, "127.0.0.1");
    dialog->SetControlText(kPortEdit, std::to_string(silent.Port()));
    dialog->SendCommand(kDownloadButton);
    ASSERT_TRUE(dialog->ActionRunning());
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    silent.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->ActionRunning());
}

TEST_F(ServerRemoteDlgTest, IdleWindowClosesAtOnce) {
    const auto dialog = OpenDialog();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace quillet::remote::test
