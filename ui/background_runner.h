#pragma once
// Runs one piece of work at a time off the user-interface thread, so that a window keeps
// repainting while the work waits on the network; then runs its completion on the user-interface
// thread. While work runs the application shows the wait cursor and every further Start is
// refused.
//
// Used from the user-interface thread only. The work must not touch widgets and must end in
// bounded time: the destructor waits for it (and then skips its completion), so a window that
// has gone never receives a completion.

#include <QObject>

#include <functional>
#include <thread>

namespace quillet::ui {

class BackgroundRunner final : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRunner(QObject* parent = nullptr) : QObject(parent) {}
    ~BackgroundRunner() override;
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    // false, and nothing runs, while another work is running.
    [[nodiscard]] bool Start(std::function<void()> work, std::function<void()> done);
    [[nodiscard]] bool Busy() const { return busy_; }

signals:
    // After the completion of a work has run.
    void Finished();

private:
    void Complete();

    bool busy_ = false;
    std::thread thread_;
    std::function<void()> done_;
};

}  // namespace quillet::ui
