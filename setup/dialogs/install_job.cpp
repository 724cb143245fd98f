#include "setup/dialogs/install_job.h"

namespace quillet::setup {
namespace {

// Posts every line through the job, which lives on the user-interface thread as long as the
// thread runs; only there is the receiver looked at, and one that has gone drops the line.
class PostingLog final : public InstallLog {
public:
    PostingLog(QObject* job, QPointer<QObject> receiver, InstallJob::LineSink lines)
        : job_(job), receiver_(std::move(receiver)), lines_(std::move(lines)) {}
    void AppendLog(const std::string& text) override {
        QMetaObject::invokeMethod(
            job_, [receiver = receiver_, lines = lines_, text] { if (receiver) lines(text); }, Qt::QueuedConnection);
    }

private:
    QObject* job_;
    QPointer<QObject> receiver_;
    InstallJob::LineSink lines_;
};

}  // namespace

InstallJob::~InstallJob() {
    if (thread_.joinable()) thread_.join();
}

bool InstallJob::Start(InstallPlan plan, const MessageTable& messages, QObject* receiver, LineSink lines,
                       std::function<void()> done) {
    if (running_ || receiver == nullptr) return false;
    if (thread_.joinable()) thread_.join();  // the last one has ended: only its thread is left
    running_ = true;
    QPointer<QObject> target = receiver;
    thread_ = std::thread([this, plan = std::move(plan), &messages, target, lines = std::move(lines),
                           done = std::move(done)] {
        PostingLog log(this, target, lines);
        (void)RunInstallation(plan, log, messages);
        // The job lives on the user-interface thread: the end is noted there, then the window told.
        QMetaObject::invokeMethod(
            this,
            [this, target, done] {
                running_ = false;
                if (target && done) done();
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace quillet::setup
