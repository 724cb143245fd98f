#include "client/sync/client_message_poster.h"

namespace quillet::sync {

void ClientMessagePoster::PostLogLine(protocol::LogRecord record) {
    Post(ClientMessage{protocol::kWmLogLine, std::move(record), {}, nullptr, -1});
}
void ClientMessagePoster::PostRecreateSocket(ProjectRecord* project) {
    Post(ClientMessage{protocol::kWmRecreateSocket, {}, {}, project, -1});
}
void ClientMessagePoster::PostStorePassword(ProjectRecord* project) {
    Post(ClientMessage{protocol::kWmStorePassword, {}, {}, project, -1});
}
void ClientMessagePoster::PostBalloonInfo(std::string text) {
    Post(ClientMessage{protocol::kWmBalloonInfo, {}, std::move(text), nullptr, -1});
}
void ClientMessagePoster::PostBalloonError(std::string text) {
    Post(ClientMessage{protocol::kWmBalloonError, {}, std::move(text), nullptr, -1});
}
void ClientMessagePoster::PostPasswordChanged() {
    Post(ClientMessage{protocol::kWmPasswordChanged, {}, {}, nullptr, -1});
}
void ClientMessagePoster::PostUserLogLine(protocol::LogRecord record) {
    Post(ClientMessage{kWmUserLogLine, std::move(record), {}, nullptr, -1});
}
void ClientMessagePoster::PostRebuildSlot(int slot) { Post(ClientMessage{kWmRebuildSlot, {}, {}, nullptr, slot}); }

}  // namespace quillet::sync
