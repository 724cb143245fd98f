#pragma once
// The server remote program's main dialog in front of a real QuilletServer on 127.0.0.1, with
// English texts, the scripted prompter answering in the user's place and a work folder of its own.

#include "remote/remote_templates.h"
#include "remote/server_remote_dlg.h"
#include "tests/storage/server_fixture.h"
#include "tests/ui/qt_test_application.h"
#include "shared/xml_file.h"
#include "ui/scripted_prompter.h"

#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::remote::test {

using quillet::test::TempFolder;

class RemoteFixture : public storage::test::ServerFixture {
protected:
    RemoteFixture() { quillet::test::TestApplication(); }

    // The dialog, shown, with every field filled for the server of the fixture.
    std::unique_ptr<CQuilletServerRemoteDlg> OpenDialog() {
        auto dialog = std::make_unique<CQuilletServerRemoteDlg>(messages, site, timing, prompter,
                                                                work.Path());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        if (server) {
            dialog->SetControlText(kAddressEdit, "127.0.0.1");
            dialog->SetControlText(kPortEdit, std::to_string(server->Port()));
        }
        dialog->SetControlText(kGlobalKeyEdit, storage::test::kGlobalKey);
        dialog->SetControlText(kPasswordEdit, storage::test::kRemotePassword);
        return dialog;
    }

    // Presses a button and waits until the action it started has ended.
    static void Press(CQuilletServerRemoteDlg& dialog, int button) {
        dialog.SendCommand(button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.ActionRunning(); }, 20000));
    }

    static std::string Status(const CQuilletServerRemoteDlg& dialog) {
        return dialog.ControlText(kStatusLine);
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const ui::PromptRecord& r : prompter.Asked())
            if (r.kind == ui::PromptRecord::Kind::Message) texts.push_back(r.message.text);
        return texts;
    }
    int FileDialogs() const {
        int n = 0;
        for (const ui::PromptRecord& r : prompter.Asked())
            n += r.kind == ui::PromptRecord::Kind::OpenFile;
        return n;
    }

    // A client pre-configuration file as the setup program writes it, with the given elements.
    std::string WritePreConfiguration(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& values) {
        const std::string path = files / name;
        CXmlFile file;
        EXPECT_TRUE(file.CreateNew(path, "Client_PreConfiguration"));
        for (const auto& [element, text] : values)
            EXPECT_TRUE(file.SetValue({"Client_PreConfiguration"}, element, text));
        EXPECT_TRUE(file.Save());
        return path;
    }
    std::string StoredRemotePassword(const std::string& path) {
        CXmlFile file;
        EXPECT_TRUE(file.Load(path));
        return file.GetValue({"Client_PreConfiguration"}, "PasswordRemote");
    }

    std::string RemotePasswordHash() const { return store->Snapshot().remotePasswordHash; }

    TempFolder work;   // the program's current folder
    TempFolder files;  // the administrator's files
    ui::ScriptedPrompter prompter;
};

}  // namespace quillet::remote::test
