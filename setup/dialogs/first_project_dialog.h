#pragma once
// CServerRaspiDialog, dialog 144: the first project, its first user and password. "Continue"
// checks the texts first (nothing is written for texts the server would refuse or the frame
// cannot carry), then a one-second timer waits 15 ticks and tries to connect up to 12 times;
// once connected the client pre-configuration file is written and the first configuration sent.
// Every network action runs off the user-interface thread; a tick that comes while one runs, or
// while a box is open, finds nothing to do.

#include "setup/dialogs/step_dialog.h"
#include "ui/background_runner.h"

#include <QTimer>

namespace quillet::setup {

class CServerRaspiDialog final : public StepDialog {
    Q_OBJECT

public:
    static constexpr int kWaitingTicks = 15;
    static constexpr int kConnectTries = 12;

    explicit CServerRaspiDialog(SetupSession& session);
    void OnContinue();
    void OnTick();
    [[nodiscard]] bool Busy() const { return busy_; }
    [[nodiscard]] bool Working() const { return runner_.Busy(); }
    [[nodiscard]] const std::string& AdminEmail() const { return email_; }

protected:
    void OnCancel() override;

private:
    void OnConnected();
    void BackToIdle();
    void ClearTimerState();

    ui::BackgroundRunner runner_;
    QTimer timer_;
    FirstProject first_;
    std::string email_;
    bool busy_ = false;
    bool waiting_ = false;
    int ticks_ = 0;
    bool connecting_ = false;
    int triesLeft_ = 0;
};

}  // namespace quillet::setup
