#include "remote/action_runner.h"

#include <QCursor>
#include <QGuiApplication>

namespace quillet::remote {

ActionRunner::~ActionRunner() {
    if (thread_.joinable()) thread_.join();
    if (busy_) QGuiApplication::restoreOverrideCursor();
}

bool ActionRunner::Start(Work work, Done done) {
    if (busy_) return false;
    busy_ = true;
    done_ = std::move(done);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    thread_ = std::thread([this, work = std::move(work)] {
        result_ = work();
        // Posted: it runs on the user-interface thread, where the runner lives.
        QMetaObject::invokeMethod(this, [this] { Complete(); }, Qt::QueuedConnection);
    });
    return true;
}

void ActionRunner::Complete() {
    if (thread_.joinable()) thread_.join();
    busy_ = false;
    QGuiApplication::restoreOverrideCursor();
    const Done done = std::move(done_);
    done_ = nullptr;
    const protocol::RemoteActionResult result = std::move(result_);
    if (done) done(result);
    emit Finished();
}

}  // namespace quillet::remote
