#pragma once
// QtMessageSink: the ClientMessageSink of the desktop client. Every post from a worker thread
// becomes a ClientMessageEvent queued for the main dialog, so its handler runs on the
// user-interface thread. The receiver must outlive every thread that posts.

#include "client/sync/client_message_poster.h"

class QObject;

namespace quillet::shell {

class QtMessageSink final : public sync::ClientMessagePoster {
public:
    explicit QtMessageSink(QObject& receiver) : receiver_(receiver) {}

    void Post(sync::ClientMessage message) override;

private:

    QObject& receiver_;
};

}  // namespace quillet::shell
