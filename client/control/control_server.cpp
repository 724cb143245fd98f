#include "client/control/control_server.h"

#include "platform/local_socket.h"

#include <vector>

namespace quillet::control {
namespace {

constexpr int kAcceptWaitMs = 60000;  // the wait is interrupted at stop; this only bounds it

void SendReply(platform::LocalStream& stream, const ControlReply& reply, int timeoutMs) {
    const std::vector<std::uint8_t> frame = EncodeReply(reply);
    (void)stream.SendAll(frame.data(), frame.size(), timeoutMs);
}

}  // namespace

std::string ControlSocketPath(const std::string& baseFolder) {
    return baseFolder.empty() || baseFolder.back() == '/' ? baseFolder + kControlSocketName
                                                           : baseFolder + "/" + kControlSocketName;
}

bool PeerMayControl(std::optional<std::uint32_t> peerUid, std::uint32_t ownerUid) {
    return peerUid.has_value() && *peerUid == ownerUid;
}

void ServeConnection(platform::LocalStream& stream, std::uint32_t ownerUid, const ControlServerTiming& timing,
                     const std::function<void(const std::shared_ptr<ControlCall>&)>& post,
                     ServingConnection* serving) {
    if (!PeerMayControl(stream.PeerUserId(), ownerUid)) {
        SendReply(stream, {ControlResult::Refused, "only the user who runs the client may control it"},
                  timing.replySendMs);
        return;
    }
    std::vector<std::uint8_t> frame(kRequestHeaderSize);
    if (!stream.ReceiveExactly(frame.data(), frame.size(), timing.requestReadMs)) return;
    const std::optional<std::size_t> length = RequestArgumentLength(frame);
    std::optional<ControlRequest> request;
    if (length) {
        frame.resize(kRequestHeaderSize + *length);
        if (*length > 0 && !stream.ReceiveExactly(frame.data() + kRequestHeaderSize, *length, timing.requestReadMs))
            return;
        request = ParseRequest(frame);
    }
    if (!request) {
        SendReply(stream, {ControlResult::BadRequest, "the request does not read"}, timing.replySendMs);
        return;
    }
    auto call = std::make_shared<ControlCall>(std::move(*request));
    if (serving != nullptr) serving->Hold(call);
    post(call);
    std::optional<ControlReply> reply = call->Wait(timing.answerWaitMs);
    if (serving != nullptr) serving->Drop();
    SendReply(stream, reply ? *reply : ControlReply{ControlResult::Busy, "the client did not answer in time"},
              timing.replySendMs);
}

std::unique_ptr<ControlServer> ControlServer::Start(const std::string& path, Post post,
                                                    const ControlServerTiming& timing, std::string& error) {
    std::unique_ptr<platform::LocalListener> listener = platform::LocalListener::Listen(path, error);
    if (!listener) return nullptr;
    return std::unique_ptr<ControlServer>(new ControlServer(std::move(listener), std::move(post), timing));
}

ControlServer::ControlServer(std::unique_ptr<platform::LocalListener> listener, Post post,
                             const ControlServerTiming& timing)
    : listener_(std::move(listener)), post_(std::move(post)), timing_(timing), owner_(platform::CurrentUserId()),
      thread_([this] { Run(); }) {}

ControlServer::~ControlServer() {
    stop_.store(true);
    listener_->Interrupt();
    serving_.Stop();
    thread_.join();
}

void ControlServer::Run() {
    while (!stop_.load()) {
        std::unique_ptr<platform::LocalStream> stream = listener_->Accept(kAcceptWaitMs);
        if (!stream || !serving_.Begin(*stream, stop_)) continue;
        ServeConnection(*stream, owner_, timing_,
                        [this](const std::shared_ptr<ControlCall>& call) {
                            if (stop_.load()) call->Abandon();
                            else post_(call);
                        },
                        &serving_);
        serving_.End();
    }
}

std::optional<ControlReply> AskRunningClient(const std::string& path, const ControlRequest& request, int timeoutMs) {
    const std::vector<std::uint8_t> frame = EncodeRequest(request);
    if (frame.empty()) return ControlReply{ControlResult::BadRequest, "the request cannot be sent"};
    std::unique_ptr<platform::LocalStream> stream = platform::LocalStream::Connect(path, timeoutMs);
    if (!stream) return std::nullopt;
    const ControlReply busy{ControlResult::Busy, "the running client did not answer"};
    // A refusal comes at once and the socket is closed before the request is read, so a send
    // that fails may still leave that answer to be read.
    (void)stream->SendAll(frame.data(), frame.size(), timeoutMs);
    std::vector<std::uint8_t> reply(kReplyHeaderSize);
    if (!stream->ReceiveExactly(reply.data(), reply.size(), timeoutMs)) return busy;
    const std::optional<std::size_t> length = ReplyTextLength(reply);
    if (!length) return ControlReply{ControlResult::BadRequest, "the running client's answer does not read"};
    reply.resize(kReplyHeaderSize + *length);
    if (*length > 0 && !stream->ReceiveExactly(reply.data() + kReplyHeaderSize, *length, timeoutMs)) return busy;
    std::optional<ControlReply> parsed = ParseReply(reply);
    if (!parsed) return ControlReply{ControlResult::BadRequest, "the running client's answer does not read"};
    return parsed;
}

}  // namespace quillet::control
