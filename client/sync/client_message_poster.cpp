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
    ClientMessage m = Numbered(kWmLogLine);
    m.record = std::move(record);
    Post(std::move(m));
}
// Every project handle the client's sessions carry is one of its ProjectRecords.
void ClientMessagePoster::PostRecreateSocket(protocol::ProjectHandle* project) {
    ClientMessage m = Numbered(kWmRecreateSocket);
    m.project = static_cast<ProjectRecord*>(project);
    Post(std::move(m));
}
void ClientMessagePoster::PostStorePassword(protocol::ProjectHandle* project) {
    ClientMessage m = Numbered(kWmStorePassword);
    m.project = static_cast<ProjectRecord*>(project);
    Post(std::move(m));
}
void ClientMessagePoster::PostInfoNotice(std::string text) {
    ClientMessage m = Numbered(kWmBalloonInfo);
    m.text = std::move(text);
    Post(std::move(m));
}
void ClientMessagePoster::PostErrorNotice(std::string text) {
    ClientMessage m = Numbered(kWmBalloonError);
    m.text = std::move(text);
    Post(std::move(m));
}
void ClientMessagePoster::PostPasswordChanged() { Post(Numbered(kWmPasswordChanged)); }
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
    ClientMessage m = Numbered(kWmTransferProgress);
    m.progress = std::move(progress);
    Post(std::move(m));
}
void ClientMessagePoster::PostMissingRoot(ProjectRecord* project) {
    ClientMessage m = Numbered(kWmMissingRoot);
    m.project = project;
    Post(std::move(m));
}

void ClientMessagePoster::PostControlCall(std::shared_ptr<control::ControlCall> call) {
    ClientMessage m = Numbered(kWmControlCall);
    m.control = std::move(call);
    Post(std::move(m));
}

}  // namespace quillet::sync
