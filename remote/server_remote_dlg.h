#pragma once
// Dialog 102, the server remote program's one window: the connection fields, "Read Config-XML",
// "Change...", "Ping server", "Upload XML", "Download logs" and the status line.
//
// Every network action reads and checks the fields on the user-interface thread, then runs on the
// action runner; a second action is refused until the first has ended. Closing the window while
// an action runs ends its waits early and closes once it has stopped.

#include "protocol/remote_connection.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "remote/action_runner.h"
#include "shared/site_settings.h"
#include "ui/prompter.h"
#include "ui/template_dialog.h"

#include <functional>
#include <optional>
#include <string>

namespace quillet::remote {

struct PasswordChange {
    std::string oldPassword;
    std::string newPassword;
};

class CQuilletServerRemoteDlg final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // What "Change..." asks the user, given the preset old password; nothing when cancelled.
    using PasswordChangeAsker =
        std::function<std::optional<PasswordChange>(const std::string& presetOldPassword)>;

    // `messages` and `prompter` must outlive the dialog. workFolder holds "XML_Config.zip" and
    // "serverlogs.zip"; "" is the current folder.
    CQuilletServerRemoteDlg(const MessageTable& messages, SiteSettings site,
                            const protocol::Timing& timing, ui::Prompter& prompter,
                            std::string workFolder, QWidget* parent = nullptr);
    ~CQuilletServerRemoteDlg() override;

    // The change-password dialog 130 unless replaced.
    void SetPasswordChangeAsker(PasswordChangeAsker asker) { askPasswordChange_ = std::move(asker); }
    // Started from a desktop, where the current folder means nothing to the user: "Download
    // logs" asks where to save the archive (proposed in initialFolder).
    void AskWhereToSaveLogs(std::string initialFolder) { logsFolder_ = std::move(initialFolder); }

    // Commands 1015, 1006, 1008, 1004 and 1009.
    void OnReadConfig();
    void OnChangePassword();
    void OnPing();
    void OnUploadXml();
    void OnDownloadLogs();

    [[nodiscard]] bool ActionRunning() const { return runner_.Busy(); }

protected:
    // Enter never ends the program.
    void OnOK() override {}
    // Closing: at once when idle, else after the running action has stopped.
    void OnCancel() override;

private:
    struct Connecting {
        protocol::RemoteTarget target;
        std::string password;
    };

    // The first step of every connecting action: the trimmed fields, checked. Nothing (after
    // telling the user) when a field is empty or the port is no TCP port.
    std::optional<Connecting> ReadConnectionFields();
    // Runs work on the runner with the action buttons disabled; done is skipped when the window
    // is closing.
    void RunAction(ActionRunner::Work work, ActionRunner::Done done);
    void FinishPasswordChange(const std::string& newPassword);
    std::optional<std::string> AskForXmlFile();
    void Tell(int textSlot, ui::MessageIcon icon);
    void SetStatus(const std::string& text);
    void SetActionButtonsEnabled(bool enabled);
    [[nodiscard]] std::string WorkPath(const std::string& name) const;

    SiteSettings site_;
    protocol::Timing timing_;
    ui::Prompter& prompter_;
    std::string workFolder_;
    std::optional<std::string> logsFolder_;  // set: ask where the logs go
    PasswordChangeAsker askPasswordChange_;
    bool closing_ = false;
    protocol::SharedValues shared_;
    protocol::RemoteConnection connection_;
    // Last, so it is destroyed first: its thread uses the connection.
    ActionRunner runner_;
};

}  // namespace quillet::remote
