// The client's delta put: the server streams the block digests of its copy; the local file is
// read once, block by block, each block's digest compared with the server's block at the same
// place, and the file sent as runs of copies and the literal blocks that differ, then its MD5.

#include "platform/file.h"
#include "protocol/batch_start.h"
#include "protocol/batch_turns.h"
#include "protocol/batch_window.h"
#include "protocol/connection_log.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_source.h"
#include "protocol/delta_transfer.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_paths.h"
#include "shared/added_slots.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace quillet::protocol {
namespace {

using batch::FileResult;
using batch::Type;

class DeltaSender {
public:
    DeltaSender(ServerConnection& c, const BatchPutItem& item, platform::File& file, const batch::Nonce& nonce)
        : c_(c), item_(item), file_(file), link_(*c.session.socket),
          channel_(link_, c.session.cipher, nonce, batch::Direction::ClientToServer){}

    // false when the transfer broke off.
    bool Run() {
        const batch::FileHead head{0, item_.folder, item_.name, item_.time, item_.size, batch::Codec::Raw};
        const std::vector<std::uint8_t> body = batch::WriteFileHead(head);
        if (body.empty()) return false;
        if (!channel_.Send(Type::FileHead, body)) return false;
        while (!base_ && !result_)
            if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
        if (base_ && !SendFile()) return false;
        while (!result_)
            if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
        if (!channel_.Send(Type::BatchEnd, {})) return false;
        while (!serverEnded_)
            if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
        return true;
    }

    [[nodiscard]] FileResult Result() const { return result_.value_or(FileResult::Failed); }
    [[nodiscard]] std::int64_t LiteralBytes() const { return literal_; }

private:
    bool Read(int timeoutMs, bool waiting) {
        return batch::TakeArrived(channel_, timeoutMs, waiting, [this](const batch::Frame& frame) { return Take(frame); });
    }

    bool Take(const batch::Frame& frame) {
        switch (frame.type) {
            case Type::DeltaBase: {
                const auto base = batch::ReadDeltaBase(frame.body);
                if (!base || base_ || result_) return false;
                base_ = *base;
                return true;
            }
            case Type::BlockDigests: {
                const auto run = batch::ReadBlockDigests(frame.body);
                // In order, within the copy's blocks, and never further ahead than a server may go.
                if (!run || !base_ || run->first != nextDigest_ ||
                    run->first + run->digests.size() > static_cast<std::uint64_t>(batch::BlockCount(base_->size)) ||
                    digests_.size() > batch::kDigestsAhead)
                    return false;
                nextDigest_ += static_cast<std::uint32_t>(run->digests.size());
                digests_.insert(digests_.end(), run->digests.begin(), run->digests.end());
                return true;
            }
            case Type::Ack: {
                const auto count = batch::ReadAck(frame.body);
                return count && window_.Acknowledged(*count);
            }
            case Type::Result: {
                const auto r = batch::ReadResult(frame.body);
                if (!r || r->index != 0 || result_) return false;
                result_ = r->result;
                return true;
            }
            case Type::BatchEnd:
                if (!result_ || serverEnded_) return false;
                serverEnded_ = true;
                return true;
            default:
                return false;
        }
    }

    bool SendLiteral(std::span<const std::uint8_t> bytes) {
        return batch::SendInWindow(channel_, window_, bytes,
                                   [this] { return Read(c_.context.timing.batchReplyTimeoutMs, true); }) &&
               Read(0, false);
    }

    bool SendFile() {
        const auto digestOf = [this](std::int64_t, batch::BlockDigest& digest) {
            while (digests_.empty())
                if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
            digest = digests_.front();
            digests_.pop_front();
            return true;
        };
        const auto copy = [this](const batch::CopyRange& range) {
            const std::vector<std::uint8_t> body = batch::WriteCopyRange(range);
            return !body.empty() && channel_.Send(Type::CopyRange, body);
        };
        const batch::DeltaSource::Streamed streamed = source_.Stream(
            file_, item_.size, base_->size, digestOf, copy, [this](std::span<const std::uint8_t> b) { return SendLiteral(b); });
        if (!streamed.sent) return false;
        literal_ = streamed.literal;
        file_.Close();
        // What was read must be the version the scan saw, whole: else the server keeps nothing.
        if (streamed.readError || streamed.grew || streamed.total != item_.size || (item_.unchanged && !item_.unchanged())) {
            LogLine(c_, LogLevel::Warning,
                    FormatText("%s '%s': '%s\\%s' %s", {Msg(c_, slot::kProject), c_.identity.projectName, item_.folder,
                                                         item_.name, Msg(c_, added_slot::kChangedDuringUpload)}));
            return channel_.Send(Type::FileDrop, {});
        }
        const std::string& text = streamed.digest;
        return channel_.Send(Type::FileEnd,
                             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    ServerConnection& c_;
    const BatchPutItem& item_;
    platform::File& file_;
    SocketBatchLink link_;
    batch::BatchChannel channel_;
    batch::DeltaSource source_;
    std::optional<batch::DeltaBase> base_;
    std::deque<batch::BlockDigest> digests_;
    std::uint32_t nextDigest_ = 0;
    batch::SendWindow window_;
    std::optional<FileResult> result_;
    std::int64_t literal_ = 0;
    bool serverEnded_ = false;
};

}  // namespace

bool DeltaTransferInForce(const ServerConnection& c) {
    return BatchTransferInForce(c) && (c.session.peerAnswer->features & feature::kDeltaTransfer) != 0;
}

batch::FileResult PutDelta(ServerConnection& c, const BatchPutItem& item) {
    const auto path = LocalFilePath(c.identity.projectRoot, item.folder, item.name);
    platform::File file;
    if (!DeltaTransferInForce(c) || !path || !file.Open(*path, platform::FileMode::ReadShared)) return FileResult::Failed;
    batch::Nonce nonce{};
    if (!StartBatch(c, command::kDeltaPut, nonce)) return FileResult::Failed;
    DeltaSender sender(c, item, file, nonce);
    if (!sender.Run()) {
        LogLine(c, LogLevel::Warning, FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), "DeltaPut"}));
        AbandonSession(c);
        return FileResult::Failed;
    }
    const FileResult result = sender.Result();
    if (result == FileResult::Stored)
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s': %s '%s\\%s' (%s)",
                           {Msg(c, slot::kProject), c.identity.projectName, Msg(c, slot::kFileTransmitted), item.folder,
                            item.name, std::to_string(sender.LiteralBytes()) + " of " + std::to_string(item.size) + " bytes"}));
    return result;
}

}  // namespace quillet::protocol
