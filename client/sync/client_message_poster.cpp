#include "client/sync/client_message_poster.h"

namespace quillet::sync {

void ClientMessagePoster::PostLogLine(protocol::LogRecord record) {
    Post(ClientMessage{.number = protocol::kWmLogLine, .record = std::move(record)});
}
void ClientMessagePoster::PostRecreateSocket(ProjectRecord* project) {
    Post(ClientMessage{.number = protocol::kWmRecreateSocket, .project = project});
}
void ClientMessagePoster::PostStorePassword(ProjectRecord* project) {
    Post(ClientMessage{.number = protocol::kWmStorePassword, .project = project});
}
void ClientMessagePoster::PostBalloonInfo(std::string text) {
    Post(ClientMessage{.number = protocol::kWmBalloonInfo, .text = std::move(text)});
}
void ClientMessagePoster::PostBalloonError(std::string text) {
    Post(ClientMessage{.number = protocol::kWmBalloonError, .text = std::move(text)});
}
void ClientMessagePoster::PostPasswordChanged() { Post(ClientMessage{.number = protocol::kWmPasswordChanged}); }
void ClientMessagePoster::PostUserLogLine(protocol::LogRecord record) {
    Post(ClientMessage{.number = kWmUserLogLine, .record = std::move(record)});
}
void ClientMessagePoster::PostRebuildSlot(int slot) { Post(ClientMessage{.number = kWmRebuildSlot, .slot = slot}); }
void ClientMessagePoster::PostTransferProgress(protocol::TransferProgress progress) {
    Post(ClientMessage{.number = protocol::kWmTransferProgress, .progress = std::move(progress)});
}
void ClientMessagePoster::PostMissingRoot(ProjectRecord* project) {
    Post(ClientMessage{.number = kWmMissingRoot, .project = project});
}

}  // namespace quillet::sync
