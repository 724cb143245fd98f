#include "client/sync/client_message_poster.h"

namespace quillet::sync {
namespace {

ClientMessage Numbered(int number) {
    ClientMessage message;
    message.number = number;
    return message;
}

}  // namespace

void ClientMessagePoster::PostLogLine(protocol::LogRecord record) {
    ClientMessage m = Numbered(protocol::kWmLogLine);
    m.record = std::move(record);
    Post(std::move(m));
}
void ClientMessagePoster::PostRecreateSocket(ProjectRecord* project) {
    ClientMessage m = Numbered(protocol::kWmRecreateSocket);
    m.project = project;
    Post(std::move(m));
}
void ClientMessagePoster::PostStorePassword(ProjectRecord* project) {
    ClientMessage m = Numbered(protocol::kWmStorePassword);
    m.project = project;
    Post(std::move(m));
}
void ClientMessagePoster::PostBalloonInfo(std::string text) {
    ClientMessage m = Numbered(protocol::kWmBalloonInfo);
    m.text = std::move(text);
    Post(std::move(m));
}
void ClientMessagePoster::PostBalloonError(std::string text) {
    ClientMessage m = Numbered(protocol::kWmBalloonError);
    m.text = std::move(text);
    Post(std::move(m));
}
void ClientMessagePoster::PostPasswordChanged() { Post(Numbered(protocol::kWmPasswordChanged)); }
void ClientMessagePoster::PostUserLogLine(protocol::LogRecord record) {
    ClientMessage m = Numbered(kWmUserLogLine);
    m.record = std::move(record);
    Post(std::move(m));
}
void ClientMessagePoster::PostRebuildSlot(int slot) {
    ClientMessage m = Numbered(kWmRebuildSlot);
    m.slot = slot;
    Post(std::move(m));
}
void ClientMessagePoster::PostTransferProgress(protocol::TransferProgress progress) {
    ClientMessage m = Numbered(protocol::kWmTransferProgress);
    m.progress = std::move(progress);
    Post(std::move(m));
}
void ClientMessagePoster::PostMissingRoot(ProjectRecord* project) {
    ClientMessage m = Numbered(kWmMissingRoot);
    m.project = project;
    Post(std::move(m));
}

}  // namespace quillet::sync
