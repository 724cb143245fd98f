#include "client/shell/qt_message_sink.h"

#include "client/shell/shell_events.h"

#include <QCoreApplication>

namespace quillet::shell {

void QtMessageSink::Post(sync::ClientMessage message) {
    // postEvent is safe from any thread and hands the event to the receiver's thread.
    QCoreApplication::postEvent(&receiver_, new ClientMessageEvent(std::move(message)));
}

void QtMessageSink::PostLogLine(protocol::LogRecord record) {
    Post({protocol::kWmLogLine, std::move(record), {}, nullptr, -1});
}
void QtMessageSink::PostRecreateSocket(ProjectRecord* project) {
    Post({protocol::kWmRecreateSocket, {}, {}, project, -1});
}
void QtMessageSink::PostStorePassword(ProjectRecord* project) {
    Post({protocol::kWmStorePassword, {}, {}, project, -1});
}
void QtMessageSink::PostBalloonInfo(std::string text) {
    Post({protocol::kWmBalloonInfo, {}, std::move(text), nullptr, -1});
}
void QtMessageSink::PostBalloonError(std::string text) {
    Post({protocol::kWmBalloonError, {}, std::move(text), nullptr, -1});
}
void QtMessageSink::PostPasswordChanged() { Post({protocol::kWmPasswordChanged, {}, {}, nullptr, -1}); }
void QtMessageSink::PostUserLogLine(protocol::LogRecord record) {
    Post({sync::kWmUserLogLine, std::move(record), {}, nullptr, -1});
}
void QtMessageSink::PostRebuildSlot(int slot) { Post({sync::kWmRebuildSlot, {}, {}, nullptr, slot}); }

}  // namespace quillet::shell
