#pragma once
// ClientMessagePoster: a ClientMessageSink that turns every post into one ClientMessage and hands
// it to Post, which a window or a loop implements to carry it to its own thread.

#include "client/sync/client_message_sink.h"
#include "client/control/control_call.h"
#include "client/sync/project_record.h"

#include <memory>

#include <string>

namespace quillet::sync {

struct ClientMessage {
    int number = 0;  // the window message number (42770 ...), or a number of the loop's own
    protocol::LogRecord record;       // 42770, 42771
    std::string text;                 // 42774, 42775
    ProjectRecord* project = nullptr; // 42772, 42773
    int slot = -1;                    // 42777
    protocol::TransferProgress progress;  // 42778
    std::shared_ptr<control::ControlCall> control;  // 42780
};

class ClientMessagePoster : public ClientMessageSink {
public:
    void PostLogLine(protocol::LogRecord record) final;
    void PostRecreateSocket(protocol::ProjectHandle* project) final;
    void PostStorePassword(protocol::ProjectHandle* project) final;
    void PostInfoNotice(std::string text) final;
    void PostErrorNotice(std::string text) final;
    void PostPasswordChanged() final;
    void PostUserLogLine(protocol::LogRecord record) final;
    void PostRebuildSlot(int slot) final;
    void PostTransferProgress(protocol::TransferProgress progress) final;
    void PostMissingRoot(ProjectRecord* project) final;
    // 42780, from the control socket's thread.
    void PostControlCall(std::shared_ptr<control::ControlCall> call);
    // Called from any thread; the message belongs to the receiver from here on.
    virtual void Post(ClientMessage message) = 0;
};

}  // namespace quillet::sync
