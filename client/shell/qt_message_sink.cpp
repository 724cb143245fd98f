#include "client/shell/qt_message_sink.h"

#include "client/shell/shell_events.h"

#include <QCoreApplication>

namespace quillet::shell {

void QtMessageSink::Post(sync::ClientMessage message) {
    // postEvent is safe from any thread and hands the event to the receiver's thread.
    QCoreApplication::postEvent(&receiver_, new ClientMessageEvent(std::move(message)));
}

}  // namespace quillet::shell
