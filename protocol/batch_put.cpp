// The client's batch put: heads, data and ends of many files on one connection, the data frames
// acknowledged over a window, the stored files confirmed once the server has made them durable.

#include "platform/file.h"
#include "protocol/batch_codec.h"
#include "protocol/batch_file_source.h"
#include "protocol/batch_start.h"
#include "protocol/batch_transfer.h"
#include "protocol/batch_turns.h"
#include "protocol/batch_window.h"
#include "protocol/connection_log.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_paths.h"
#include "protocol/transmit_reply.h"
#include "shared/added_slots.h"

#include <optional>

namespace quillet::protocol {
namespace {

using batch::FileResult;
using batch::Type;

// Frames of small files go out together once this much is held: one write for many files, and
// one look for the server's answers.
constexpr std::size_t kHeldBytes = 64 * 1024;

class PutSession {
public:
    PutSession(ServerConnection& c, std::span<const BatchPutItem> items, const batch::Nonce& nonce)
        : c_(c), items_(items), link_(*c.session.socket),
          channel_(link_, c.session.cipher, nonce, batch::Direction::ClientToServer),
          results_(items.size()) {}

    bool Run() {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!SendFile(static_cast<std::uint32_t>(i))) return false;
        if (!channel_.Send(Type::BatchEnd, {})) return false;
        while (!serverEnded_)
            if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
        return true;
    }

    std::vector<FileResult> Results() const {
        std::vector<FileResult> out;
        for (const auto& r : results_) out.push_back(r.value_or(FileResult::Failed));
        return out;
    }

private:
    // Takes what the server sent; waiting: block up to timeoutMs for the first frame. false when
    // the batch is broken (the link, a frame out of place, or nothing within the time).
    bool Read(int timeoutMs, bool waiting) {
        return batch::TakeArrived(channel_, timeoutMs, waiting, [this](const batch::Frame& frame) { return Take(frame); });
    }

    bool Take(const batch::Frame& frame) {
        switch (frame.type) {
            case Type::Ack: {
                const auto count = batch::ReadAck(frame.body);
                return count && window_.Acknowledged(*count);
            }
            case Type::Result: {
                const auto r = batch::ReadResult(frame.body);
                if (!r || r->index >= results_.size() || results_[r->index]) return false;
                results_[r->index] = r->result;
                Report(items_[r->index], r->result);
                return true;
            }
            case Type::BatchEnd:
                serverEnded_ = true;
                return true;
            default:
                return false;
        }
    }

    // The lines a single upload writes for its outcome.
    void Report(const BatchPutItem& item, FileResult result) {
        if (result == FileResult::Stored) {
            c_.reports.Succeeded(ReportKind::Upload);
            LogLine(c_, LogLevel::Information,
                    FormatText("%s '%s': %s '%s\\%s'", {Msg(c_, slot::kProject), c_.identity.projectName,
                                                         Msg(c_, slot::kFileTransmitted), item.folder, item.name}));
        } else if (result == FileResult::NoDiscSpace || result == FileResult::NoWriteAccess) {
            LogRefusal(c_, item.folder, item.name,
                       result == FileResult::NoDiscSpace ? TransmitRefusal::NoDiscSpace : TransmitRefusal::NoWriteAccess);
        } else if (result != FileResult::Dropped) {
            const std::string text =
                FormatText("%s '%s', %s '%s\\%s' %s!", {Msg(c_, slot::kProject), c_.identity.projectName,
                                                         Msg(c_, slot::kTransmissionOfFile), item.folder, item.name,
                                                         Msg(c_, slot::kFailed)});
            LogLine(c_, LogLevel::Warning, text);
            ErrorNoticeOnce(c_, ReportKind::Upload, text);
        }
    }

    // Sends what is held once there is enough of it, and takes what the server has answered.
    bool Pass() {
        if (channel_.Held() < kHeldBytes) return true;
        return channel_.Flush() && Read(0, false);
    }

    bool SendData(std::span<const std::uint8_t> piece) {
        while (window_.Full())
            if (!Read(c_.context.timing.batchReplyTimeoutMs, true)) return false;
        if (!channel_.Queue(Type::Data, piece)) return false;
        window_.Sent(piece.size());
        return Pass();
    }

    void Skip(std::uint32_t index, FileResult why) {
        results_[index] = why;
        LogLine(c_, LogLevel::Warning, FormatText("%s '%s\\%s'", {Msg(c_, slot::kFileNotFound), items_[index].folder,
                                                                   items_[index].name}));
    }

    bool SendFile(std::uint32_t index) {
        const BatchPutItem& item = items_[index];
        const auto path = LocalFilePath(c_.identity.projectRoot, item.folder, item.name);
        platform::File file;
        if (!path || !file.Open(*path, platform::FileMode::ReadShared)) {
            Skip(index, FileResult::Failed);
            return true;
        }
        if (!source_.Start(file)) {
            Skip(index, FileResult::Failed);
            return true;
        }
        batch::FileHead head{index, item.folder, item.name, item.time, item.size, encoder_.Choose(source_.First())};
        const std::vector<std::uint8_t> body = batch::WriteFileHead(head);
        if (body.empty()) {
            Skip(index, FileResult::Failed);
            return true;
        }
        if (!channel_.Queue(Type::FileHead, body) || !encoder_.Begin(head.codec, head.size)) return false;
        const batch::FileSource::Streamed streamed =
            source_.Stream(encoder_, [this](std::span<const std::uint8_t> p) { return SendData(p); });
        if (!streamed.sent) return false;
        file.Close();
        // What was read must be the version the scan saw, whole: else the server keeps nothing.
        if (streamed.readError || streamed.total != item.size || (item.unchanged && !item.unchanged())) {
            LogLine(c_, LogLevel::Warning,
                    FormatText("%s '%s': '%s\\%s' %s", {Msg(c_, slot::kProject), c_.identity.projectName, item.folder, item.name,
                                                         Msg(c_, added_slot::kChangedDuringUpload)}));
            return channel_.Queue(Type::FileDrop, {}) && Pass();  // the server answers it as dropped
        }
        const std::string& text = streamed.digest;
        // Results are taken as they come, also between files without data (empty ones).
        return channel_.Queue(Type::FileEnd, std::span<const std::uint8_t>(
                                                 reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) &&
               Pass();
    }

    ServerConnection& c_;
    std::span<const BatchPutItem> items_;
    SocketBatchLink link_;
    batch::BatchChannel channel_;
    batch::ChunkEncoder encoder_;
    std::vector<std::optional<FileResult>> results_;
    batch::FileSource source_;
    batch::SendWindow window_;
    bool serverEnded_ = false;
};

}  // namespace

std::vector<batch::FileResult> PutBatch(ServerConnection& c, std::span<const BatchPutItem> items) {
    batch::Nonce nonce{};
    if (items.empty()) return {};
    if (!StartBatch(c, command::kBatchPut, nonce)) return std::vector<FileResult>(items.size(), FileResult::Failed);
    PutSession session(c, items, nonce);
    if (!session.Run()) {
        LogLine(c, LogLevel::Warning, FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), "BatchPut"}));
        AbandonSession(c);
    }
    return session.Results();
}

}  // namespace quillet::protocol
