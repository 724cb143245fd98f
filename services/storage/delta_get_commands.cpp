// "DeltaGet" (feature::kDeltaTransfer): one large file sent to a client as the blocks that differ
// from the client's copy, whose size and block digests the client sends. The file is read once,
// and sent only as the version it was when it was opened.

#include "protocol/batch_turns.h"
#include "protocol/batch_window.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_source.h"
#include "services/storage/batch_link.h"
#include "services/storage/file_to_send.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;
using batch::Type;

class DeltaSender {
public:
    DeltaSender(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient),
          idleMs_(c.server.config.Snapshot().idleTimeoutSeconds * 1000) {}

    bool Run() {
        while (!get_ || !base_)
            if (!ReadOne()) return Abort();
        if (!SendFile()) return Abort();
        ended_ = true;
        while (!clientEnded_)
            if (!ReadOne()) return Abort();
        return channel_.Send(Type::BatchEnd, {});
    }

private:
    bool Abort() {
        c_.Log(LogLevel::Warning, "delta download broke off");
        c_.link.Close();
        return false;
    }

    bool ReadOne() {
        batch::Frame frame;
        if (channel_.Next(frame, idleMs_) != batch::Arrival::Frame) return false;
        switch (frame.type) {
            case Type::GetFile: {
                auto get = batch::ReadGetFile(frame.body);
                if (!get || get_ || get->index != 0) return false;
                get_ = std::move(*get);
                return true;
            }
            case Type::DeltaBase: {
                const auto base = batch::ReadDeltaBase(frame.body);
                if (!base || !get_ || base_) return false;
                base_ = *base;
                return true;
            }
            case Type::BlockDigests: {
                const auto run = batch::ReadBlockDigests(frame.body);
                // In order, within the client's copy, and no further ahead than a client goes.
                if (!run || !headSent_ || run->first != nextDigest_ ||
                    run->first + run->digests.size() > static_cast<std::uint64_t>(batch::BlockCount(base_->size)) ||
                    digests_.size() > batch::kDigestsAhead)
                    return false;
                nextDigest_ += static_cast<std::uint32_t>(run->digests.size());
                // Digests that come after the file's end are of no use any more.
                if (!ended_) digests_.insert(digests_.end(), run->digests.begin(), run->digests.end());
                return true;
            }
            case Type::Ack: {
                const auto count = batch::ReadAck(frame.body);
                return count && window_.Acknowledged(*count);
            }
            case Type::BatchEnd:
                if (!ended_ || clientEnded_) return false;
                clientEnded_ = true;
                return true;
            default:
                return false;
        }
    }

    bool Refuse(FileResult why, const std::string& text) {
        c_.Log(why == FileResult::NotFound ? LogLevel::Info : LogLevel::Warning, text + ": " + BatchQuoted(get_->folder, get_->name));
        return channel_.Send(Type::Result, batch::WriteResult({0, why}));
    }

    bool SendData(std::span<const std::uint8_t> piece) {
        return batch::SendInWindow(channel_, window_, piece, [this] { return ReadOne(); });
    }

    bool SendFile() {
        const batch::GetFile& get = *get_;
        SendRefusal refusal;
        auto sent = OpenFileToSend(c_, get, refusal);
        if (!sent) return Refuse(refusal.why, refusal.text);
        const batch::FileHead head{0, get.folder, get.name, sent->windowsTime, sent->size, batch::Codec::Raw};
        const std::vector<std::uint8_t> body = batch::WriteFileHead(head);
        if (body.empty()) return Refuse(FileResult::Failed, "cannot describe the file to send");
        if (!channel_.Send(Type::FileHead, body)) return false;
        headSent_ = true;
        const auto digestOf = [this](std::int64_t, batch::BlockDigest& digest) {
            while (digests_.empty())
                if (!ReadOne()) return false;
            digest = digests_.front();
            digests_.pop_front();
            return true;
        };
        const auto copy = [this](const batch::CopyRange& range) {
            const std::vector<std::uint8_t> copyBody = batch::WriteCopyRange(range);
            return !copyBody.empty() && channel_.Send(Type::CopyRange, copyBody);
        };
        const batch::DeltaSource::Streamed streamed = source_.Stream(
            sent->file, sent->size, base_->size, digestOf, copy, [this](std::span<const std::uint8_t> p) { return SendData(p); });
        if (!streamed.sent) return false;
        if (!SentAsOpened(*sent, !streamed.readError && !streamed.grew && streamed.total == sent->size)) {
            c_.Log(LogLevel::Warning, "file changed while being sent: " + BatchQuoted(get.folder, get.name));
            return channel_.Send(Type::FileDrop, {});
        }
        c_.Log(LogLevel::Info, "sent " + BatchQuoted(get.folder, get.name) + " as " + std::to_string(streamed.literal) +
                                   " changed bytes of " + std::to_string(sent->size));
        return channel_.SendFileEnd(streamed.digest);
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    int idleMs_;
    std::optional<batch::GetFile> get_;
    std::optional<batch::DeltaBase> base_;
    std::deque<batch::BlockDigest> digests_;
    std::uint32_t nextDigest_ = 0;
    batch::DeltaSource source_;
    batch::SendWindow window_;
    bool headSent_ = false;
    bool ended_ = false;  // the file's end, drop or refusal is sent
    bool clientEnded_ = false;
};

}  // namespace

void HandleDeltaGet(CommandContext& c, const protocol::RequestFrame& f) {
    const auto nonce = OpenBatch(c, f, command::kDeltaGet, protocol::feature::kDeltaTransfer);
    if (!nonce) return;
    DeltaSender sender(c, *nonce);
    (void)sender.Run();
}

}  // namespace quillet::storage
