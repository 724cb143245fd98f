#pragma once
// QtMessageSink: the ClientMessageSink of the desktop client. Every post from a worker thread
// becomes a ClientMessageEvent queued for the main dialog, so its handler runs on the
// user-interface thread. The receiver must outlive every thread that posts.

#include "client/sync/client_message_sink.h"
#include "client/sync/queued_message_sink.h"

class QObject;

namespace quillet::shell {

class QtMessageSink final : public sync::ClientMessageSink {
public:
    explicit QtMessageSink(QObject& receiver) : receiver_(receiver) {}

    void PostLogLine(protocol::LogRecord record) override;
    void PostRecreateSocket(ProjectRecord* project) override;
    void PostStorePassword(ProjectRecord* project) override;
    void PostBalloonInfo(std::string text) override;
    void PostBalloonError(std::string text) override;
    void PostPasswordChanged() override;
    void PostUserLogLine(protocol::LogRecord record) override;
    void PostRebuildSlot(int slot) override;

private:
    void Post(sync::ClientMessage message);

    QObject& receiver_;
};

}  // namespace quillet::shell
