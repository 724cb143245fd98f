#pragma once
// QueuedMessageSink: the ClientMessageSink of a loop without a window (the headless runner, the
// tests). Worker threads post; the loop's thread takes the messages in order and hands each to
// the core with DispatchMessage.

#include "client/sync/client_message_sink.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace quillet::sync {

class ClientCore;

struct ClientMessage {
    int number = 0;  // the window message number (42770 ...), or a number of the loop's own
    protocol::LogRecord record;       // 42770, 42771
    std::string text;                 // 42774, 42775
    ProjectRecord* project = nullptr; // 42772, 42773
    int slot = -1;                    // 42777
};

class QueuedMessageSink final : public ClientMessageSink {
public:
    void PostLogLine(protocol::LogRecord record) override;
    void PostRecreateSocket(ProjectRecord* project) override;
    void PostStorePassword(ProjectRecord* project) override;
    void PostBalloonInfo(std::string text) override;
    void PostBalloonError(std::string text) override;
    void PostPasswordChanged() override;
    void PostUserLogLine(protocol::LogRecord record) override;
    void PostRebuildSlot(int slot) override;
    // A message of the loop's own (any thread).
    void Post(ClientMessage message);

    // The next message, waiting up to timeoutMs for one.
    [[nodiscard]] std::optional<ClientMessage> WaitNext(int timeoutMs);

private:
    std::mutex mutex_;  // guards queue_
    std::condition_variable arrived_;
    std::deque<ClientMessage> queue_;
};

// Hands a window message to its handler; false for a number that is not a window message.
bool DispatchMessage(ClientCore& core, const ClientMessage& message);

}  // namespace quillet::sync
