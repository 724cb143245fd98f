// "BatchGet" (feature::kBatchTransfer): many files sent on the connection, each read once and
// sent only as the version it was when it was opened.

#include "protocol/batch_codec.h"
#include "protocol/batch_turns.h"
#include "protocol/batch_window.h"
#include "protocol/batch_file_source.h"
#include "services/storage/batch_link.h"
#include "services/storage/file_to_send.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <deque>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;
using batch::Type;

class GetSender {
public:
    GetSender(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient),
          idleMs_(c.server.config.Snapshot().idleTimeoutSeconds * 1000),
          requestsAhead_(FeatureInForce(c.session, protocol::feature::kWideGetWindow) ? batch::kWideRequestsAhead
                                                                                     : batch::kRequestsAhead) {}

    bool Run() {
        for (;;) {
            while (pending_.empty() && !clientEnded_)
                if (!ReadOne(idleMs_)) return Abort();
            if (pending_.empty()) {
                // Every acknowledgement is taken first: none may be left to be read as a request.
                while (!window_.Empty())
                    if (!ReadOne(idleMs_)) return Abort();
                return channel_.Send(Type::BatchEnd, {});
            }
            const batch::GetFile get = pending_.front();
            pending_.pop_front();
            if (!SendFile(get)) return Abort();
            ++answered_;
        }
    }

private:
    bool Abort() {
        c_.Log(LogLevel::Warning, "batch download broke off");
        c_.link.Close();
        return false;
    }

    bool ReadOne(int timeoutMs) {
        batch::Frame frame;
        if (channel_.Next(frame, timeoutMs) != batch::Arrival::Frame) return false;
        switch (frame.type) {
            case Type::GetFile: {
                auto get = batch::ReadGetFile(frame.body);
                if (!get || clientEnded_ || get->index != nextIndex_) return false;
                // A client never asks further ahead; one that does would have the requests pile
                // up here while it holds back its acknowledgements.
                if (get->index - answered_ >= requestsAhead_) {
                    c_.Log(LogLevel::Warning, "batch download: more files asked for ahead than a client may");
                    return false;
                }
                ++nextIndex_;
                pending_.push_back(std::move(*get));
                return true;
            }
            case Type::Ack: {
                const auto count = batch::ReadAck(frame.body);
                return count && window_.Acknowledged(*count);
            }
            case Type::BatchEnd:
                if (clientEnded_) return false;
                clientEnded_ = true;
                return true;
            default:
                return false;
        }
    }

    bool SendData(std::span<const std::uint8_t> piece) {
        return batch::SendInWindow(channel_, window_, piece, [this] { return ReadOne(idleMs_); });
    }

    bool Refuse(const batch::GetFile& get, FileResult why, const std::string& text) {
        c_.Log(LogLevel::Warning, text + ": " + BatchQuoted(get.folder, get.name));
        return channel_.Send(Type::Result, batch::WriteResult({get.index, why}));
    }

    bool SendFile(const batch::GetFile& get) {
        SendRefusal refusal;
        auto sent = OpenFileToSend(c_, get, refusal);
        if (!sent) return Refuse(get, refusal.why, refusal.text);
        if (!source_.Start(sent->file, sent->size)) return Refuse(get, FileResult::Failed, "cannot read the file to send");
        const batch::FileHead head{get.index, get.folder, get.name, sent->windowsTime, sent->size,
                                   encoder_.Choose(source_.First())};
        const std::vector<std::uint8_t> body = batch::WriteFileHead(head);
        if (body.empty()) return Refuse(get, FileResult::Failed, "cannot describe the file to send");
        if (!channel_.Send(Type::FileHead, body) || !encoder_.Begin(head.codec, head.size)) return false;
        const batch::FileSource::Streamed streamed =
            source_.Stream(encoder_, [this](std::span<const std::uint8_t> p) { return SendData(p); });
        if (!streamed.sent) return false;
        if (!SentAsOpened(*sent, !streamed.readError && streamed.total == sent->size)) {
            c_.Log(LogLevel::Warning, "file changed while being sent: " + BatchQuoted(get.folder, get.name));
            return channel_.Send(Type::FileDrop, {});
        }
        return channel_.SendFileEnd(streamed.digest);
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    int idleMs_;
    const std::uint32_t requestsAhead_;
    batch::ChunkEncoder encoder_;
    std::deque<batch::GetFile> pending_;
    batch::FileSource source_;
    std::uint32_t nextIndex_ = 0;
    std::uint32_t answered_ = 0;  // files sent to their end, dropped or refused
    batch::SendWindow window_;
    bool clientEnded_ = false;
};

}  // namespace

void HandleBatchGet(CommandContext& c, const protocol::RequestFrame& f) {
    const auto nonce = OpenBatch(c, f, command::kBatchGet, 0);
    if (!nonce) return;
    GetSender sender(c, *nonce);
    (void)sender.Run();
}

}  // namespace quillet::storage
