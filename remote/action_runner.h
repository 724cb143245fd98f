#pragma once
// Runs one network action at a time off the user-interface thread, so that the window keeps
// repainting while the action waits on the server (a log download may take 15 minutes). While it
// runs the application shows the wait cursor and every further Start is refused.
//
// Used from the user-interface thread only. The work must not touch widgets; it ends in bounded
// time (its owner ends waits early through the connection's shutdown signal before destroying
// the runner).

#include "protocol/remote_connection.h"

#include <QObject>

#include <functional>
#include <thread>

namespace quillet::remote {

class ActionRunner final : public QObject {
    Q_OBJECT

public:
    using Work = std::function<protocol::RemoteActionResult()>;
    using Done = std::function<void(const protocol::RemoteActionResult&)>;

    explicit ActionRunner(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for a running work to end; its Done is not called then.
    ~ActionRunner() override;
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Starts work on a thread of its own; done runs on the user-interface thread with its result
    // once it has ended. false, and nothing runs, while another work is running.
    [[nodiscard]] bool Start(Work work, Done done);
    [[nodiscard]] bool Busy() const { return busy_; }

signals:
    // After Done of a work has run.
    void Finished();

private:
    void Complete();

    bool busy_ = false;
    std::thread thread_;
    // Written by the worker before it posts Complete; read by Complete after the join.
    protocol::RemoteActionResult result_;
    Done done_;
};

}  // namespace quillet::remote
