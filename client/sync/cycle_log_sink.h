#pragma once
// CycleLogSink: the message sink of one project's threads. Everything goes on to the client's
// own sink unchanged; on the way the last error and warning lines are kept, so that the cycle's
// report can say what went wrong.

#include "client/sync/client_message_sink.h"
#include "platform/mutex.h"

#include <string>

namespace quillet::sync {

class CycleLogSink final : public ClientMessageSink {
public:
    // next must outlive the sink.
    explicit CycleLogSink(ClientMessageSink& next) : next_(next) {}

    enum class Outcome { Succeeded, Failed };
    // The line that names what went wrong since the last call: the cause set, else the last error,
    // else (for a failed cycle) the last warning. Forgets all three.
    [[nodiscard]] std::string TakeCause(Outcome outcome);
    // What made the session fail, when it is known for certain (a refusal the server explained).
    void SetCause(std::string cause);

    void PostLogLine(protocol::LogRecord record) override;
    void PostRecreateSocket(protocol::ProjectHandle* project) override { next_.PostRecreateSocket(project); }
    void PostStorePassword(protocol::ProjectHandle* project) override { next_.PostStorePassword(project); }
    void PostInfoNotice(std::string text) override { next_.PostInfoNotice(std::move(text)); }
    void PostErrorNotice(std::string text) override { next_.PostErrorNotice(std::move(text)); }
    void PostPasswordChanged() override { next_.PostPasswordChanged(); }
    void PostUserLogLine(protocol::LogRecord record) override { next_.PostUserLogLine(std::move(record)); }
    void PostRebuildSlot(int slot) override { next_.PostRebuildSlot(slot); }
    void PostTransferProgress(protocol::TransferProgress progress) override {
        next_.PostTransferProgress(std::move(progress));
    }
    void PostMissingRoot(ProjectRecord* project) override { next_.PostMissingRoot(project); }

private:
    ClientMessageSink& next_;
    platform::Mutex mutex_;
    std::string cause_ GUARDED_BY(mutex_);
    std::string lastError_ GUARDED_BY(mutex_);
    std::string lastWarning_ GUARDED_BY(mutex_);
};

}  // namespace quillet::sync
