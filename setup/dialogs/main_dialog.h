#pragma once
// CQuilletSetupDlg, dialog 102: the five tasks. Each time one opens it makes a new client
// identifier, reads the setup configuration and looks for a newer version (off the
// user-interface thread; the notice comes once the answer is there). Tasks 2 to 4 run here and
// leave the dialog open; the server task and the client installation lead to their steps.

#include "setup/dialogs/step_dialog.h"
#include "ui/background_runner.h"

#include <memory>

namespace quillet::setup {

class CQuilletSetupDlg final : public StepDialog {
    Q_OBJECT

public:
    explicit CQuilletSetupDlg(SetupSession& session);
    ~CQuilletSetupDlg() override;

    // The task of the checked radio button, -1 when none is.
    [[nodiscard]] int SelectedTask() const;
    void SelectTask(int task);
    void OnContinue();
    void OnManual();
    // The update check or the server update still runs.
    [[nodiscard]] bool Working() const { return versionCheck_.Busy() || runner_.Busy(); }

protected:
    void OnCancel() override { Go(Step::End); }

private:
    void CheckForUpdate();
    void InstallWindowsClient();
    void ShowAndroidCode();
    void UpdateServer();
    void ManageUsers();
    // The open-file dialog for a pre-configuration file after the slot's explanation.
    std::optional<std::string> AskForPreConfiguration(int explanationSlot);

    // Apart, so that a slow vendor service never holds up a task.
    ui::BackgroundRunner versionCheck_;
    ui::BackgroundRunner runner_;  // the server update
};

}  // namespace quillet::setup
