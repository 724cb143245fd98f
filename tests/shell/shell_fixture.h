#pragma once
// The tray client's main dialog over a client base folder of its own, in front of a real
// QuilletServer on 127.0.0.1, with the scripted prompter answering in the user's place and a
// clock the test sets.

#include "client/shell/main_dialog.h"
#include "client/shell/shell_templates.h"
#include "client/sync/log_file_writer.h"
#include "platform/mutex.h"
#include "shared/text_forms.h"
#include "tests/storage/server_fixture.h"
#include "tests/ui/qt_test_application.h"
#include "ui/scripted_prompter.h"

#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <memory>
#include <string>

namespace quillet::shell::test {

using quillet::test::TempFolder;

class SetClock final : public LocalClock {
public:
    explicit SetClock(platform::LocalTime now) : now_(now) {}
    [[nodiscard]] platform::LocalTime Now() const override {
        platform::MutexLock lock(mutex_);
        return now_;
    }
    void Set(platform::LocalTime now) {
        platform::MutexLock lock(mutex_);
        now_ = now;
    }

private:
    mutable platform::Mutex mutex_;
    platform::LocalTime now_ GUARDED_BY(mutex_);
};

struct ClientOptions {
    std::string logLevel = "Warning";
    bool balloons = true;
    bool withProject = true;
    bool trayAvailable = true;
    int port = -1;  // -1: the fixture's server
    std::string relayIdentifier{};  // not empty: ActivateRelayService with this identifier
    std::string rootPath{};  // not empty: the project's root instead of the fixture's
};

class ShellFixture : public storage::test::ServerFixture {
protected:
    ShellFixture() : clock({2024, 2, 27, 12, 0, 0}) {
        quillet::test::TestApplication();
        // A sanitizer build of the server answers a whole session slowly.
        timing.replyTimeoutMs = 3000;
        timing.prepareTransmitTimeoutMs = 5000;
        core.tickMs = 50;
        core.syncPollMs = 20;
        core.sessionBackOffMs = 20;
        core.sessionBackOffRandomMs = 10;
        core.moreToDoStepMs = 20;
        core.watcherStartPauseMs = 20;
        core.temperaturePollMs = 100;
        core.rescanDonePollMs = 20;
        core.rescanDoneLimitMs = 20000;
        core.shutdownPauseMs = 20;
        core.socketHandOverLimitMs = 3000;
        syncTiming.slotPollMs = 10;
        syncTiming.parallelLoginPauseMs = 100;
    }
    ~ShellFixture() override {
        // Threads of a client the test did not shut down end before the server goes.
        dialog.reset();
    }

    void WriteClientConfig(const ClientOptions& options) {
        const int port = options.port >= 0 ? options.port : (server ? server->Port() : 1);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletClient_Config>\n  <General>\n";
        auto value = [&text](const std::string& name, const std::string& content) {
            text += "    <" + name + ">" + content + "</" + name + ">\n";
        };
        value("ClientName", "PC-1");
        value("GlobalKey", EncryptText(storage::test::kGlobalKey, site));
        value("LogLevel", options.logLevel);
        value("ScanIntervallProjects", "5");
        value("ServerListenPort", std::to_string(port));
        value("ServerAddress", "127.0.0.1");
        value("ShowBallonMessages", options.balloons ? "TRUE" : "FALSE");
        value("SetClientFolderIcon", "FALSE");
        if (!options.relayIdentifier.empty()) {
            value("ActivateRelayService", "TRUE");
            value("RelayServiceIdentifier", options.relayIdentifier);
        }
        text += "  </General>\n";
        if (options.withProject) {
            text += "  <Project1>\n";
            value("Projectname", storage::test::kProject);
            value("Rootpath", options.rootPath.empty() ? clientRoot.Path() : options.rootPath);
            value("Username", "anna");
            value("Userpassword", EncryptText("secret", site));
            text += "  </Project1>\n";
        }
        text += "</QuilletClient_Config>\n";
        std::filesystem::create_directories(base / "Config");
        (void)base.Write("Config/QuilletClient.xml", text);
    }

    std::unique_ptr<CMainDialog> MakeDialog(const ClientOptions& options = {}, maintenance::WebBodyFetch fetch = {}) {
        return std::make_unique<CMainDialog>(TrayClientSetup{site, messages, timing, syncTiming, core, clock, prompter,
                                                             base.Path(), options.trayAvailable, std::move(fetch)});
    }
    // Writes the configuration, makes the dialog and initialises it, and lets its first events run.
    CMainDialog& StartClient(const ClientOptions& options = {}, maintenance::WebBodyFetch fetch = {}) {
        WriteClientConfig(options);
        dialog = MakeDialog(options, std::move(fetch));
        dialog->Initialise();
        QCoreApplication::processEvents();
        return *dialog;
    }

    [[nodiscard]] std::string Logbook() const {
        return TempFolder::Read(base.Path() + "/logs/" + LogFileWriter::LogbookFileName(clock.Now()));
    }
    [[nodiscard]] std::string UserLog() const {
        return TempFolder::Read(base.Path() + "/logs/" + LogFileWriter::UserLogFileName(clock.Now()));
    }
    [[nodiscard]] std::string WindowText() const {
        return dialog->Logging()->TextControl().toPlainText().toStdString();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const ui::PromptRecord& r : prompter.Asked())
            if (r.kind == ui::PromptRecord::Kind::Message) texts.push_back(r.message.text);
        return texts;
    }

    SetClock clock;
    sync::SyncTiming syncTiming;
    sync::CoreTiming core;
    ui::ScriptedPrompter prompter;
    std::unique_ptr<CMainDialog> dialog;
};

}  // namespace quillet::shell::test
