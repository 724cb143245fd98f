#include "client/sync/client_message_poster.h"

namespace quillet::sync {

void ClientMessagePoster::PostLogLine(protocol::LogRecord record) {
    Post(ClientMessage{kWmLogLine, std::move(record), {}, nullptr, -1});
}
// Every project handle the client's sessions carry is one of its ProjectRecords.
void ClientMessagePoster::PostRecreateSocket(protocol::ProjectHandle* project) {
    Post(ClientMessage{kWmRecreateSocket, {}, {}, static_cast<ProjectRecord*>(project), -1});
}
void ClientMessagePoster::PostStorePassword(protocol::ProjectHandle* project) {
    Post(ClientMessage{kWmStorePassword, {}, {}, static_cast<ProjectRecord*>(project), -1});
}
void ClientMessagePoster::PostInfoNotice(std::string text) {
    Post(ClientMessage{kWmBalloonInfo, {}, std::move(text), nullptr, -1});
}
void ClientMessagePoster::PostErrorNotice(std::string text) {
    Post(ClientMessage{kWmBalloonError, {}, std::move(text), nullptr, -1});
}
void ClientMessagePoster::PostPasswordChanged() {
    Post(ClientMessage{kWmPasswordChanged, {}, {}, nullptr, -1});
}
void ClientMessagePoster::PostUserLogLine(protocol::LogRecord record) {
    Post(ClientMessage{kWmUserLogLine, std::move(record), {}, nullptr, -1});
}
void ClientMessagePoster::PostRebuildSlot(int slot) { Post(ClientMessage{kWmRebuildSlot, {}, {}, nullptr, slot}); }

}  // namespace quillet::sync
