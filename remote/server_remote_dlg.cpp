#include "remote/server_remote_dlg.h"

#include "platform/file_system.h"
#include "remote/change_password_dialog.h"
#include "remote/connection_fields.h"
#include "remote/logs_archive.h"
#include "remote/pre_configuration.h"
#include "remote/remote_templates.h"
#include "remote/trimmed_text.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"
#include "ui/dialog_title.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quillet::remote {
namespace {

constexpr const char* kUploadArchive = "XML_Config.zip";
constexpr int kActionButtons[] = {kReadConfigButton, kChangeButton, kPingButton, kUploadButton,
                                  kDownloadButton};

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CQuilletServerRemoteDlg::CQuilletServerRemoteDlg(const MessageTable& messages, SiteSettings site,
                                                 const protocol::Timing& timing,
                                                 ui::Prompter& prompter, std::string workFolder,
                                                 QWidget* parent)
    : ui::TemplateDialog(ServerRemoteTemplate(), messages, parent),
      site_(std::move(site)),
      timing_(timing),
      prompter_(prompter),
      workFolder_(std::move(workFolder)),
      connection_(protocol::ProtocolContext{shared_, timing_, messages, site_}) {
    SetIcon(kIconId);
    SetWindowText(ui::MainDialogTitle(messages, slot::kServerRemoteTitle));
    if (auto* port = ControlAs<QLineEdit>(kPortEdit)) {
        port->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port));
    }
    askPasswordChange_ = [this](const std::string& preset) -> std::optional<PasswordChange> {
        CChangePasswordDialog dialog(Messages(), prompter_, preset, this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return PasswordChange{dialog.OldPassword(), dialog.NewPassword()};
    };
    OnCommand(kReadConfigButton, [this] { OnReadConfig(); });
    OnCommand(kChangeButton, [this] { OnChangePassword(); });
    OnCommand(kPingButton, [this] { OnPing(); });
    OnCommand(kUploadButton, [this] { OnUploadXml(); });
    OnCommand(kDownloadButton, [this] { OnDownloadLogs(); });
}

CQuilletServerRemoteDlg::~CQuilletServerRemoteDlg() {
    // The runner waits for its thread; the signal ends the connection's waits early.
    shared_.shutdown.Set();
}

void CQuilletServerRemoteDlg::OnCancel() {
    if (!runner_.Busy()) {
        ui::TemplateDialog::OnCancel();
        return;
    }
    closing_ = true;
    shared_.shutdown.Set();
}

void CQuilletServerRemoteDlg::OnReadConfig() {
    if (runner_.Busy()) return;
    Tell(slot::kNeedConfigFile, ui::MessageIcon::Information);
    const std::optional<std::string> path = AskForXmlFile();
    if (!path) return;
    const std::optional<PreConfiguration> values = ReadPreConfiguration(*path, site_);
    if (!values) {
        Tell(slot::kUnableToReadConfiguration, ui::MessageIcon::Error);
        return;
    }
    SetControlText(kAddressEdit, values->address);
    SetControlText(kPortEdit, values->port);
    if (values->globalKey) SetControlText(kGlobalKeyEdit, *values->globalKey);
    if (values->password) SetControlText(kPasswordEdit, *values->password);
}

void CQuilletServerRemoteDlg::OnChangePassword() {
    if (runner_.Busy()) return;
    SetStatus("");
    const std::optional<PasswordChange> change =
        askPasswordChange_(TrimmedControlText(*this, kPasswordEdit));
    if (!change) return;
    SetControlText(kPasswordEdit, change->oldPassword);
    const std::optional<Connecting> connecting = ReadConnectionFields();
    if (!connecting) return;
    RunAction(
        [this, target = connecting->target, change = *change] {
            return connection_.ActionChangePassword(target, change.oldPassword,
                                                    change.newPassword);
        },
        [this, newPassword = change->newPassword](const protocol::RemoteActionResult& result) {
            SetStatus(result.text);
            if (result.ok) FinishPasswordChange(newPassword);
        });
}

void CQuilletServerRemoteDlg::FinishPasswordChange(const std::string& newPassword) {
    SetControlText(kPasswordEdit, newPassword);
    Tell(slot::kNeedConfigFileAgain, ui::MessageIcon::Information);
    const std::optional<std::string> path = AskForXmlFile();
    if (!path) return;
    switch (StoreRemotePassword(*path, newPassword, site_)) {
        case StoreResult::Saved:
            break;
        case StoreResult::NotLoaded:
            Tell(slot::kUnableToReadConfiguration, ui::MessageIcon::Error);
            break;
        case StoreResult::NotSaved:
            // The file still holds the old password: the administrator must know.
            (void)prompter_.ShowMessage(
                {WindowText(), Messages()[slot::kNoWriteAccess] + ": " + FileNameOf(*path),
                 ui::MessageButtons::Ok, ui::MessageIcon::Error});
            break;
    }
}

void CQuilletServerRemoteDlg::OnPing() {
    if (runner_.Busy()) return;
    SetStatus("");
    const std::optional<Connecting> connecting = ReadConnectionFields();
    if (!connecting) return;
    RunAction([this, target = connecting->target] { return connection_.ActionPing(target); },
              [this](const protocol::RemoteActionResult& result) { SetStatus(result.text); });
}

void CQuilletServerRemoteDlg::OnUploadXml() {
    if (runner_.Busy()) return;
    const std::string archive = WorkPath(kUploadArchive);
    SetStatus(Messages()[slot::kWait]);
    const std::optional<std::string> path = AskForXmlFile();
    if (!path) {
        SetStatus("");
        (void)platform::RemoveFile(archive);
        return;
    }
    SetStatus(Messages()[slot::kUploadInProgress]);
    const std::optional<Connecting> connecting = ReadConnectionFields();
    if (!connecting) {
        (void)platform::RemoveFile(archive);
        return;
    }
    RunAction(
        [this, c = *connecting, path = *path] {
            return connection_.ActionSendConfigFile(c.target, c.password, path, FileNameOf(path),
                                                    workFolder_);
        },
        [this, archive](const protocol::RemoteActionResult& result) {
            SetStatus(result.text);
            (void)platform::RemoveFile(archive);
        });
}

void CQuilletServerRemoteDlg::OnDownloadLogs() {
    if (runner_.Busy()) return;
    std::optional<std::string> target;
    if (logsFolder_) {
        target = prompter_.SaveFile({WindowText(), *logsFolder_ + "/serverlogs.zip", {{"ZIP archives", "*.zip"}}});
        if (!target) return;
    }
    SetStatus(Messages()[slot::kDownloadInProgress]);
    const std::optional<Connecting> connecting = ReadConnectionFields();
    if (!connecting) return;
    RunAction(
        [this, c = *connecting] {
            return connection_.ActionFetchLogs(c.target, c.password, workFolder_);
        },
        [this, target](const protocol::RemoteActionResult& result) {
            std::string saved = WorkPath("serverlogs.zip");
            bool ok = result.ok;
            if (ok && target && *target != saved) {
                ok = MoveLogsArchive(saved, *target);
                saved = *target;
            }
            // Where it went, in full: the program may have been started from anywhere.
            SetStatus(ok ? Messages()[added_slot::kLogsSavedAs] + " '" + platform::AbsolutePath(saved) + "'"
                         : result.text);
        });
}

std::optional<CQuilletServerRemoteDlg::Connecting> CQuilletServerRemoteDlg::ReadConnectionFields() {
    ConnectionFields fields{TrimmedControlText(*this, kAddressEdit),
                            TrimmedControlText(*this, kPortEdit),
                            TrimmedControlText(*this, kGlobalKeyEdit),
                            TrimmedControlText(*this, kPasswordEdit)};
    // The fields show what is used.
    SetControlText(kAddressEdit, fields.address);
    SetControlText(kPortEdit, fields.port);
    SetControlText(kGlobalKeyEdit, fields.globalKey);
    SetControlText(kPasswordEdit, fields.password);

    const FieldsCheck check = CheckConnectionFields(fields);
    switch (check.verdict) {
        case FieldsVerdict::MissingField:
            // No "in progress" text may stay for an action that never started.
            SetStatus("");
            Tell(slot::kFillInAllFields, ui::MessageIcon::Warning);
            return std::nullopt;
        case FieldsVerdict::BadPort:
            SetStatus(BadPortText(Messages(), fields.port));
            return std::nullopt;
        case FieldsVerdict::Ready:
            break;
    }
    return Connecting{protocol::RemoteTarget{fields.address, check.port, fields.globalKey},
                      fields.password};
}

void CQuilletServerRemoteDlg::RunAction(ActionRunner::Work work, ActionRunner::Done done) {
    SetActionButtonsEnabled(false);
    const bool started = runner_.Start(
        std::move(work), [this, done = std::move(done)](const protocol::RemoteActionResult& r) {
            SetActionButtonsEnabled(true);
            if (closing_) {
                QDialog::done(QDialog::Rejected);
                return;
            }
            done(r);
        });
    if (!started) SetActionButtonsEnabled(true);
}

std::optional<std::string> CQuilletServerRemoteDlg::AskForXmlFile() {
    return prompter_.OpenFile(
        {WindowText(), "", {{"XML files", "*.xml"}, {"All files", "*"}}});
}

void CQuilletServerRemoteDlg::Tell(int textSlot, ui::MessageIcon icon) {
    (void)prompter_.ShowMessage({WindowText(), Messages()[textSlot], ui::MessageButtons::Ok, icon});
}

void CQuilletServerRemoteDlg::SetStatus(const std::string& text) {
    SetControlText(kStatusLine, text);
}

void CQuilletServerRemoteDlg::SetActionButtonsEnabled(bool enabled) {
    for (const int id : kActionButtons) {
        if (QWidget* button = Control(id)) button->setEnabled(enabled);
    }
}

std::string CQuilletServerRemoteDlg::WorkPath(const std::string& name) const {
    return workFolder_.empty() ? name : workFolder_ + "/" + name;
}

}  // namespace quillet::remote
