#include "client/shell/change_password.h"

#include "client/shell/shell_slots.h"
#include "client/shell/shell_templates.h"
#include "client/sync/project_record.h"
#include "shared/message_table.h"
#include "ui/prompter.h"
#include "ui/qt_text.h"

#include <QComboBox>
#include <QLineEdit>

namespace quillet::shell {

CChangePassword::CChangePassword(const MessageTable& messages, ui::Prompter& prompter,
                                 const std::vector<std::unique_ptr<ProjectRecord>>& projects, QWidget* parent)
    : ui::TemplateDialog(ChangePasswordTemplate(), messages, parent), prompter_(prompter) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetIcon(kIconClient);
    SetWindowText(messages[slot::kProductName] + " - " + messages[slot::kChangePassword]);
    auto* combo = ControlAs<QComboBox>(kProjectCombo);
    for (const std::unique_ptr<ProjectRecord>& project : projects) {
        if (listed_.size() >= static_cast<std::size_t>(kMaxComboProjects)) break;
        listed_.push_back(project.get());
        combo->addItem(ui::ToQString(project->projectName + " / " + project->userName));
    }
    combo->setCurrentIndex(listed_.empty() ? -1 : 0);
    connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) selected_ = index;
    });
    OnCommand(kChangeOkButton, [this] { OnOkButton(); });
    OnCommand(kChangeCancelButton, [this] { QDialog::done(QDialog::Rejected); });
}

void CChangePassword::OnOkButton() {
    auto field = [this](int id) { return ui::ToUtf8(ControlAs<QLineEdit>(id)->text().trimmed()); };
    const std::string oldPassword = field(kOldPasswordEdit);
    const std::string newPassword = field(kNewPasswordEdit);
    const std::string repeated = field(kRepeatEdit);
    const std::string title = WindowText();
    if (oldPassword.empty() || newPassword.empty() || repeated.empty()) {
        (void)prompter_.ShowMessage(
            {title, Messages()[slot::kFillInAllFields], ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    if (newPassword != repeated) {
        (void)prompter_.ShowMessage(
            {title, Messages()[slot::kNotCorrectlyRepeated], ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    oldPassword_ = oldPassword;
    newPassword_ = newPassword;
    QDialog::done(QDialog::Accepted);
}

ProjectRecord* CChangePassword::ChosenProject() const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= listed_.size()) return nullptr;
    return listed_[static_cast<std::size_t>(selected_)];
}

}  // namespace quillet::shell
