// The five actions of the main dialog against a real QuilletServer, every success and failure
// text as the status line shows it.

#include "remote_fixture.h"

#include "shared/file_neu.h"
#include "shared/text_forms.h"
#include "shared/zip_util.h"

#include "platform/socket.h"

#include <filesystem>

namespace quillet::remote::test {
namespace {

using storage::test::kRemotePassword;

class RemoteActionsTest : public RemoteFixture {
protected:
    RemoteActionsTest() { StartServer(); }

    // "Change..." answered with old and new password, without showing dialog 130.
    static void AnswerChange(CQuilletServerRemoteDlg& dialog, std::optional<PasswordChange> answer,
                             std::string* preset = nullptr) {
        dialog.SetPasswordChangeAsker([answer, preset](const std::string& shown) {
            if (preset) *preset = shown;
            return answer;
        });
    }
};

TEST_F(RemoteActionsTest, PingReachesTheServer) {
    const auto dialog = OpenDialog();
    Press(*dialog, kPingButton);
    EXPECT_EQ(Status(*dialog), "Ping success");
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(RemoteActionsTest, PingOfAServerThatIsGoneFails) {
    const auto dialog = OpenDialog();
    const std::uint16_t port = server->Port();
    StopServer();
    dialog->SetControlText(kPortEdit, std::to_string(port));
    Press(*dialog, kPingButton);
    EXPECT_EQ(Status(*dialog), "Ping failed");
}

TEST_F(RemoteActionsTest, BlanksAroundTheAddressAreRemovedBeforeConnecting) {
    const auto dialog = OpenDialog();
    dialog->SetControlText(kAddressEdit, "  127.0.0.1 \t");
    dialog->SetControlText(kPortEdit, " " + std::to_string(server->Port()));
    Press(*dialog, kPingButton);
    EXPECT_EQ(Status(*dialog), "Ping success");
    EXPECT_EQ(dialog->ControlText(kAddressEdit), "127.0.0.1");
}

TEST_F(RemoteActionsTest, AnEmptyFieldIsRefusedBeforeAnyConnection) {
    // A listener of the test's own: every connection attempt would show as an accepted socket.
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    for (const int field : {kAddressEdit, kPortEdit, kGlobalKeyEdit, kPasswordEdit}) {
        SCOPED_TRACE(field);
        const auto dialog = OpenDialog();
        dialog->SetControlText(kPortEdit, std::to_string(listener.Port()));
        dialog->SetControlText(kStatusLine, "earlier");
        dialog->SetControlText(field, "   ");
        Press(*dialog, kPingButton);
        EXPECT_EQ(Status(*dialog), "");
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back(), "Fill in all fields");
        EXPECT_FALSE(listener.Accept(200).has_value());
    }
    // The same listener does see a ping with every field filled.
    const auto dialog = OpenDialog();
    dialog->SetControlText(kPortEdit, std::to_string(listener.Port()));
    dialog->SendCommand(kPingButton);
    EXPECT_TRUE(listener.Accept(5000).has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ActionRunning(); }, 20000));
}

TEST_F(RemoteActionsTest, APortOutsideTheTcpRangeIsRefusedWithItsOwnText) {
    const auto dialog = OpenDialog();
    for (const char* port : {"0", "65536", "9999999999", "00000"}) {
        SCOPED_TRACE(port);
        Press(*dialog, kPingButton);  // a good port first, so the refusal must replace its text
        ASSERT_EQ(Status(*dialog), "Ping success");
        const std::string good = dialog->ControlText(kPortEdit);
        dialog->SetControlText(kPortEdit, port);
        Press(*dialog, kPingButton);
        EXPECT_EQ(Status(*dialog), std::string("Server listen port '") + port + "': 1 - 65535");
        dialog->SetControlText(kPortEdit, good);
    }
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(RemoteActionsTest, DownloadRefusedForABadPortLeavesNoProgressText) {
    const auto dialog = OpenDialog();
    dialog->SetControlText(kPortEdit, "70000");
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "Server listen port '70000': 1 - 65535");
    EXPECT_FALSE(CFileNeu::FileExists(work / "serverlogs.zip"));
}

TEST_F(RemoteActionsTest, PasswordChangeRewritesThePreConfigurationFile) {
    const std::string preConfig = WritePreConfiguration(
        "QLT_Office_anna.xml", {{"ListenPort", "50000"}, {"GlobalKey", EncryptText(storage::test::kGlobalKey, site)},
                                {"PasswordRemote", EncryptText(kRemotePassword, site)}});
    const auto dialog = OpenDialog();
    std::string preset;
    AnswerChange(*dialog, PasswordChange{kRemotePassword, "Neu-Passwort 7"}, &preset);
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(preConfig);
    Press(*dialog, kChangeButton);

    EXPECT_EQ(preset, kRemotePassword);
    EXPECT_EQ(Status(*dialog), "Password changed");
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), "Neu-Passwort 7");
    EXPECT_EQ(RemotePasswordHash(), HashPassword("Neu-Passwort 7", site));
    EXPECT_EQ(DecryptText(StoredRemotePassword(preConfig), site), "Neu-Passwort 7");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], messages[slot::kNeedConfigFileAgain]);
    EXPECT_TRUE(prompter.AllAsScripted());

    // The server takes the new password from now on.
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "server logs saved as '" + std::string(work / "serverlogs.zip") + "'");
}

TEST_F(RemoteActionsTest, PasswordChangeAddsAMissingPasswordElement) {
    const std::string preConfig = WritePreConfiguration("pre.xml", {{"Local_IP", "127.0.0.1"}});
    const auto dialog = OpenDialog();
    AnswerChange(*dialog, PasswordChange{kRemotePassword, "second"});
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(preConfig);
    Press(*dialog, kChangeButton);
    EXPECT_EQ(Status(*dialog), "Password changed");
    EXPECT_EQ(DecryptText(StoredRemotePassword(preConfig), site), "second");
    CXmlFile file;
    ASSERT_TRUE(file.Load(preConfig));
    EXPECT_EQ(file.GetValue({"Client_PreConfiguration"}, "Local_IP"), "127.0.0.1");
}

TEST_F(RemoteActionsTest, CancelledFileDialogAfterAChangeLeavesTheFileUntouched) {
    const std::string preConfig = WritePreConfiguration(
        "pre.xml", {{"PasswordRemote", EncryptText(kRemotePassword, site)}});
    const std::string before = TempFolder::Read(preConfig);
    const auto dialog = OpenDialog();
    AnswerChange(*dialog, PasswordChange{kRemotePassword, "fresh"});
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(std::nullopt);
    Press(*dialog, kChangeButton);
    EXPECT_EQ(Status(*dialog), "Password changed");
    EXPECT_EQ(RemotePasswordHash(), HashPassword("fresh", site));
    EXPECT_EQ(TempFolder::Read(preConfig), before);
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(RemoteActionsTest, ChangeWithAWrongOldPasswordChangesNothing) {
    const std::string preConfig = WritePreConfiguration("pre.xml", {{"PasswordRemote", "x"}});
    const std::string before = TempFolder::Read(preConfig);
    const std::string hash = RemotePasswordHash();
    const auto dialog = OpenDialog();
    AnswerChange(*dialog, PasswordChange{"not-the-password", "fresh"});
    Press(*dialog, kChangeButton);
    EXPECT_EQ(Status(*dialog), "Network: unable to login");
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), "not-the-password");
    EXPECT_EQ(RemotePasswordHash(), hash);
    EXPECT_EQ(TempFolder::Read(preConfig), before);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(FileDialogs(), 0);
}

TEST_F(RemoteActionsTest, CancelledChangeDialogSendsNothing) {
    const auto dialog = OpenDialog();
    dialog->SetControlText(kStatusLine, "earlier");
    AnswerChange(*dialog, std::nullopt);
    Press(*dialog, kChangeButton);
    EXPECT_EQ(Status(*dialog), "");
    EXPECT_EQ(dialog->ControlText(kPasswordEdit), kRemotePassword);
    EXPECT_EQ(RemotePasswordHash(), HashPassword(kRemotePassword, site));
}

TEST_F(RemoteActionsTest, UnreadableFileAfterAChangeIsReported) {
    const std::string notXml = files.Write("broken.xml", "<Client_PreConfiguration><oops>");
    const auto dialog = OpenDialog();
    AnswerChange(*dialog, PasswordChange{kRemotePassword, "fresh"});
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    prompter.QueuePath(notXml);
    prompter.QueueAnswer(ui::MessageAnswer::Ok);
    Press(*dialog, kChangeButton);
    EXPECT_EQ(Status(*dialog), "Password changed");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], "Unable to read configuration!");
    EXPECT_EQ(TempFolder::Read(notXml), "<Client_PreConfiguration><oops>");
}

TEST_F(RemoteActionsTest, UploadSendsTheChosenFileAndRemovesTheArchive) {
    const std::string content = "<?xml version=\"1.0\"?>\n<Site><Name>Büro</Name></Site>\n";
    const std::string chosen = files.Write("site.xml", content);
    const auto dialog = OpenDialog();
    prompter.QueuePath(chosen);
    Press(*dialog, kUploadButton);
    EXPECT_EQ(Status(*dialog), "Config files 'site.xml'\ntransmitted.");
    EXPECT_EQ(ReadFile(data / "config/site.xml"), content);
    EXPECT_FALSE(CFileNeu::FileExists(work / "XML_Config.zip"));
    ASSERT_EQ(prompter.Asked().size(), 1u);
    const ui::FileRequest& request = prompter.Asked()[0].file;
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].patterns, "*.xml");
}

TEST_F(RemoteActionsTest, UploadOfAFileThatIsGoneNamesIt) {
    const auto dialog = OpenDialog();
    files.Write("XML_Config.zip", "");
    std::filesystem::copy_file(files / "XML_Config.zip", work / "XML_Config.zip");
    prompter.QueuePath(files / "vanished.xml");
    Press(*dialog, kUploadButton);
    EXPECT_EQ(Status(*dialog), "File not found vanished.xml");
    EXPECT_FALSE(CFileNeu::FileExists(work / "XML_Config.zip"));
}

TEST_F(RemoteActionsTest, UploadWithAWrongPasswordIsRefusedAndRemovesALeftoverArchive) {
    const std::string chosen = files.Write("site.xml", "<Site/>");
    work.Write("XML_Config.zip", "left over");
    const auto dialog = OpenDialog();
    dialog->SetControlText(kPasswordEdit, "wrong");
    prompter.QueuePath(chosen);
    Press(*dialog, kUploadButton);
    EXPECT_EQ(Status(*dialog), "Network: unable to login");
    EXPECT_FALSE(CFileNeu::FileExists(data / "config/site.xml"));
    EXPECT_FALSE(CFileNeu::FileExists(work / "XML_Config.zip"));
}

TEST_F(RemoteActionsTest, CancelledUploadClearsTheStatusAndRemovesALeftoverArchive) {
    work.Write("XML_Config.zip", "left over");
    const auto dialog = OpenDialog();
    dialog->SetControlText(kStatusLine, "Ping success");
    prompter.QueuePath(std::nullopt);
    Press(*dialog, kUploadButton);
    EXPECT_EQ(Status(*dialog), "");
    EXPECT_FALSE(CFileNeu::FileExists(work / "XML_Config.zip"));
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(RemoteActionsTest, FromADesktopTheLogDownloadAsksWhereAndNamesThatPlace) {
    const auto dialog = OpenDialog();
    dialog->AskWhereToSaveLogs(files.Path());
    prompter.QueuePath(std::nullopt);  // cancelled: nothing is fetched
    const std::string before = Status(*dialog);
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), before);
    EXPECT_FALSE(CFileNeu::FileExists(work / "serverlogs.zip"));
    const std::string chosen = files / "office-logs.zip";
    prompter.QueuePath(chosen);
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "server logs saved as '" + chosen + "'");
    EXPECT_EQ(ReadFile(chosen).substr(0, 2), "PK");
    EXPECT_FALSE(CFileNeu::FileExists(work / "serverlogs.zip"));
    EXPECT_TRUE(prompter.AllAsScripted());
}

TEST_F(RemoteActionsTest, SecondLogDownloadReplacesTheFirst) {
    const auto dialog = OpenDialog();
    const std::string zipPath = work / "serverlogs.zip";
    work.Write("serverlogs.zip", "an older download");
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "server logs saved as '" + std::string(work / "serverlogs.zip") + "'");
    const std::string first = ReadFile(zipPath);
    EXPECT_EQ(first.substr(0, 2), "PK");

    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "server logs saved as '" + std::string(work / "serverlogs.zip") + "'");
    const std::string second = ReadFile(zipPath);
    EXPECT_EQ(second.substr(0, 2), "PK");
    // The server logged the first download, so the second archive holds more.
    EXPECT_NE(second, first);

    // Each log file of the server is in the archive, as far as it was written then.
    ASSERT_FALSE(log->Files().empty());
    for (const std::string& file : log->Files()) {
        const std::string name = file.substr(file.rfind('/') + 1);
        ASSERT_TRUE(CZipUtil().ExtractFile(zipPath, name, work / "unpacked.log")) << name;
        const std::string unpacked = ReadFile(work / "unpacked.log");
        EXPECT_FALSE(unpacked.empty());
        EXPECT_EQ(ReadFile(file).substr(0, unpacked.size()), unpacked);
    }
}

TEST_F(RemoteActionsTest, LogDownloadFromAServerThatIsGoneFindsNoAnswer) {
    const auto dialog = OpenDialog();
    const std::uint16_t port = server->Port();
    StopServer();
    dialog->SetControlText(kPortEdit, std::to_string(port));
    Press(*dialog, kDownloadButton);
    EXPECT_EQ(Status(*dialog), "Network: no answer from server");
}

TEST_F(RemoteActionsTest, LogDownloadWithAWrongGlobalKeyCannotLogIn) {
    const auto dialog = OpenDialog();
    dialog->SetControlText(kGlobalKeyEdit, "SomeOtherKey123");
    Press(*dialog, kDownloadButton);
    // The server cannot tell a wrong key from a right one; the sealed login then fails to open.
    EXPECT_EQ(Status(*dialog), "Network: unable to login");
    EXPECT_FALSE(CFileNeu::FileExists(work / "serverlogs.zip"));
}

}  // namespace
}  // namespace quillet::remote::test
