#pragma once
// The client installation's worker thread, owned by the application so that it outlives the
// window that shows its log: the log lines are posted through the event queue to the window
// that is attached, and dropped when that window has gone. One installation at a time.

#include "setup/client_installation.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <thread>

namespace quillet {
class MessageTable;
}

namespace quillet::setup {

class InstallJob final : public QObject {
    Q_OBJECT

public:
    using LineSink = std::function<void(const std::string&)>;

    InstallJob() = default;
    // Waits for a running installation to end.
    ~InstallJob() override;
    InstallJob(const InstallJob&) = delete;
    InstallJob& operator=(const InstallJob&) = delete;

    // Starts the installation of plan; receiver gets the lines and then done, each on the
    // user-interface thread and only while receiver lives. false while one runs.
    [[nodiscard]] bool Start(InstallPlan plan, const MessageTable& messages, QObject* receiver, LineSink lines,
                             std::function<void()> done);
    [[nodiscard]] bool Running() const { return running_; }

private:
    bool running_ = false;  // user-interface thread only
    std::thread thread_;
};

}  // namespace quillet::setup
