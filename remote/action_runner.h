#pragma once
// Runs one network action at a time off the user-interface thread, so that the window keeps
// repainting while the action waits on the server (a log download may take 15 minutes). While it
// runs the application shows the wait cursor and every further Start is refused.
//
// Used from the user-interface thread only. The work must not touch widgets; it ends in bounded
// time (its owner ends waits early through the connection's shutdown signal before destroying
// the runner).

#include "protocol/remote_connection.h"
#include "ui/background_runner.h"

#include <QObject>

#include <functional>

namespace quillet::remote {

class ActionRunner final : public QObject {
    Q_OBJECT

public:
    using Work = std::function<protocol::RemoteActionResult()>;
    using Done = std::function<void(const protocol::RemoteActionResult&)>;

    explicit ActionRunner(QObject* parent = nullptr);
    // Waits for a running work to end; its Done is not called then.
    ~ActionRunner() override = default;
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Starts work on a thread of its own; done runs on the user-interface thread with its result
    // once it has ended. false, and nothing runs, while another work is running.
    [[nodiscard]] bool Start(Work work, Done done);
    [[nodiscard]] bool Busy() const { return runner_.Busy(); }

signals:
    // After Done of a work has run.
    void Finished();

private:
    ui::BackgroundRunner runner_;
};

}  // namespace quillet::remote
