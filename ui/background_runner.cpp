#include "ui/background_runner.h"

#include <QCursor>
#include <QGuiApplication>

namespace quillet::ui {

BackgroundRunner::~BackgroundRunner() {
    if (thread_.joinable()) thread_.join();
    if (busy_) QGuiApplication::restoreOverrideCursor();
}

bool BackgroundRunner::Start(std::function<void()> work, std::function<void()> done) {
    if (busy_) return false;
    busy_ = true;
    done_ = std::move(done);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        // Posted: it runs on the user-interface thread, where the runner lives; a runner that has
        // been destroyed by then drops it with the object.
        QMetaObject::invokeMethod(this, [this] { Complete(); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundRunner::Complete() {
    if (thread_.joinable()) thread_.join();
    busy_ = false;
    QGuiApplication::restoreOverrideCursor();
    const std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
    emit Finished();
}

}  // namespace quillet::ui
