#pragma once
// The client's window messages as Qt events: the event type is the message number (42768 and
// up, inside Qt's range for user events).

#include "client/sync/queued_message_sink.h"

#include <QEvent>

namespace quillet::shell {

inline constexpr int kWmShowLogging = 42768;
inline constexpr int kWmClientStarted = 42769;

[[nodiscard]] inline QEvent::Type EventType(int messageNumber) { return static_cast<QEvent::Type>(messageNumber); }

// A message that carries a payload (42770 to 42779); the event owns it.
class ClientMessageEvent final : public QEvent {
public:
    explicit ClientMessageEvent(sync::ClientMessage message)
        : QEvent(EventType(message.number)), message_(std::move(message)) {}
    [[nodiscard]] const sync::ClientMessage& Message() const { return message_; }

private:
    sync::ClientMessage message_;
};

}  // namespace quillet::shell
