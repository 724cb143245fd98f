// The client's batch get: asks for many files at once (a bounded number ahead), takes each into a
// temporary file, checks it against its digest and the list entry's size and puts it in place by
// the same tail as a single download.

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/batch_codec.h"
#include "protocol/batch_start.h"
#include "protocol/batch_transfer.h"
#include "protocol/batch_window.h"
#include "protocol/connection_log.h"
#include "protocol/download.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_paths.h"
#include "shared/added_slots.h"
#include "shared/file_neu.h"
#include "shared/md5.h"

#include <optional>

namespace quillet::protocol {
namespace {

using batch::FileResult;
using batch::Type;

// Data frames taken before an acknowledgement goes out even while more are waiting to be read:
// well inside the server's window (batch_window.h).
constexpr std::uint32_t kAckEvery = 8;

class GetSession {
public:
    GetSession(ServerConnection& c, std::span<const BatchGetItem> items, const batch::Nonce& nonce, int slot)
        : c_(c), items_(items), slot_(slot), link_(*c.session.socket),
          channel_(link_, c.session.cipher, nonce, batch::Direction::ClientToServer), results_(items.size()),
          requestsAhead_(WideGetWindowInForce(c) ? batch::kWideRequestsAhead : batch::kRequestsAhead) {}
    ~GetSession() { DropCurrent(); }
    GetSession(const GetSession&) = delete;
    GetSession& operator=(const GetSession&) = delete;

    bool Run() {
        if (!TopUp()) return false;
        while (!serverEnded_) {
            batch::Frame frame;
            batch::Arrival r = channel_.Next(frame, 0);
            // All that has arrived is taken: the server learns of it before this end waits.
            if (r == batch::Arrival::Nothing) {
                if (!Acknowledge()) return false;
                r = channel_.Next(frame, c_.context.timing.batchReplyTimeoutMs);
            }
            if (r != batch::Arrival::Frame || c_.context.shared.shutdown.IsSet()) return false;
            if (!Take(frame) || !TopUp()) return false;
        }
        return answered_ == items_.size();
    }

    std::vector<FileResult> Results() const {
        std::vector<FileResult> out;
        for (const auto& r : results_) out.push_back(r.value_or(FileResult::Failed));
        return out;
    }

private:
    bool TopUp() {
        while (requested_ < items_.size() && requested_ - answered_ < requestsAhead_) {
            const BatchGetItem& item = items_[requested_];
            const std::vector<std::uint8_t> body =
                batch::WriteGetFile({static_cast<std::uint32_t>(requested_), item.folder, item.name, item.size});
            if (body.empty() || !channel_.Send(Type::GetFile, body)) return false;
            ++requested_;
        }
        if (requested_ == items_.size() && !endSent_) {
            if (!channel_.Send(Type::BatchEnd, {})) return false;
            endSent_ = true;
        }
        return true;
    }

    void Answer(std::size_t index, FileResult result) {
        results_[index] = result;
        ++answered_;
    }

    // One line naming the file and why the server did not send it: the session fails over it,
    // and its own line names no file.
    void Refused(std::size_t index, FileResult result) {
        const BatchGetItem& item = items_[index];
        std::string cause;
        switch (result) {
            case FileResult::Dropped: cause = Msg(c_, added_slot::kChangedDuringDownload); break;
            case FileResult::NotFound: cause = Msg(c_, slot::kFileNotFound); break;
            default: cause = Msg(c_, slot::kPreparingFile) + " " + Msg(c_, slot::kFailed); break;
        }
        LogLine(c_, LogLevel::Warning,
                FormatText("%s '%s': '%s\\%s' %s", {Msg(c_, slot::kProject), c_.identity.projectName, item.folder, item.name, cause}));
    }

    void DropCurrent() {
        if (!current_) return;
        file_.Close();
        (void)CFileNeu::DeleteFileAt(tempPath_);
        current_.reset();
    }

    bool Take(const batch::Frame& frame) {
        switch (frame.type) {
            case Type::FileHead: return Head(frame.body);
            case Type::Data: return Data(frame.body);
            case Type::FileEnd: return End(frame.body);
            case Type::FileDrop:
                if (!current_) return false;
                DropCurrent();
                Refused(answered_, FileResult::Dropped);
                Answer(answered_, FileResult::Dropped);
                return true;
            case Type::Result: {
                const auto r = batch::ReadResult(frame.body);
                // A file the server cannot send is answered in its turn, instead of its head.
                if (!r || current_ || r->index != answered_ || r->index >= requested_ || r->result == FileResult::Stored)
                    return false;
                Refused(r->index, r->result);
                Answer(r->index, r->result);
                return true;
            }
            case Type::BatchEnd:
                if (current_ || answered_ != items_.size()) return false;
                serverEnded_ = true;
                return true;
            default:
                return false;
        }
    }

    bool Head(std::span<const std::uint8_t> body) {
        const auto head = batch::ReadFileHead(body);
        if (!head || current_ || head->index != answered_ || head->index >= requested_) return false;
        const BatchGetItem& item = items_[head->index];
        if (head->folder != item.folder || head->name != item.name || head->size > item.size) return false;
        // One unique name and one look at the folder per batch; the files are told apart by index.
        if (tempStem_.empty()) {
            const std::string base = c_.context.shared.BaseFolder();
            (void)CFileNeu::CreateFolderPath(TempPath(base, ""));
            tempStem_ = TempPath(base, MakeUniqueName(slot_) + "-");
        }
        tempPath_ = tempStem_ + std::to_string(head->index) + ".part";
        current_ = *head;
        // A leftover of the same name (a batch killed on the way) is removed, then made anew.
        writeFailed_ = !file_.Open(tempPath_, platform::FileMode::CreateNew) &&
                       !(CFileNeu::DeleteFileAt(tempPath_) && file_.Open(tempPath_, platform::FileMode::CreateNew));
        if (writeFailed_)
            LogLine(c_, LogLevel::Error, NoSpaceNamed(c_, FormatText("%s '%s'", {Msg(c_, slot::kCannotWriteTemp), tempPath_}),
                                                      file_.FoundNoSpace()));
        md5_.Reset();
        return decoder_.Begin(head->codec, static_cast<std::uint64_t>(head->size));
    }

    bool Data(std::span<const std::uint8_t> body) {
        if (!current_) return false;
        ++received_;
        const bool decoded = decoder_.Decode(body, [this](std::span<const std::uint8_t> bytes) {
            md5_.Update(bytes.data(), bytes.size());
            if (!writeFailed_ && !file_.Write(bytes.data(), bytes.size())) {
                writeFailed_ = true;
                // Only a full disc is told here: the file's end tells that it was not received.
                if (file_.FoundNoSpace())
                    LogLine(c_, LogLevel::Error,
                            NoSpaceNamed(c_, FormatText("%s '%s'", {Msg(c_, slot::kCannotWriteTemp), tempPath_}), true));
            }
            return true;
        });
        // More than the head announced, or bytes that are no zstd: whatever comes, it is not the file.
        if (!decoded) return false;
        return received_ - acknowledged_ < kAckEvery || Acknowledge();
    }

    // The data frames taken so far, unless the server knows of them already.
    bool Acknowledge() {
        if (acknowledged_ == received_) return true;
        acknowledged_ = received_;
        return channel_.Send(Type::Ack, batch::WriteAck(received_));
    }

    bool End(std::span<const std::uint8_t> body) {
        const auto digest = batch::ReadFileEnd(body);
        if (!current_ || !digest) return false;
        std::uint8_t sum[16];
        md5_.Final(sum);
        const bool whole = decoder_.Complete() && decoder_.Produced() == static_cast<std::uint64_t>(current_->size) &&
                           HexLower(sum, sizeof sum) == *digest;
        const std::size_t index = current_->index;
        file_.Close();
        if (!whole || writeFailed_) {
            LogLine(c_, LogLevel::Information, Msg(c_, slot::kRxFileTransmissionError));
            DropCurrent();
            Answer(index, whole ? FileResult::Failed : FileResult::DigestMismatch);
            return true;
        }
        current_.reset();
        const BatchGetItem& item = items_[index];
        const bool placed = PlaceReceivedFile(c_, item.folder, item.localName, tempPath_, item.time, item.mayReplace);
        Answer(index, placed ? FileResult::Stored : FileResult::Failed);
        return true;
    }

    ServerConnection& c_;
    std::span<const BatchGetItem> items_;
    int slot_;
    SocketBatchLink link_;
    batch::BatchChannel channel_;
    batch::ChunkDecoder decoder_;
    Md5 md5_;
    platform::File file_;
    std::string tempStem_;  // the batch's temporary files: this, the index, ".part"
    std::string tempPath_;
    bool writeFailed_ = false;
    std::optional<batch::FileHead> current_;
    std::vector<std::optional<FileResult>> results_;
    const std::size_t requestsAhead_;
    std::size_t requested_ = 0;
    std::size_t answered_ = 0;
    std::uint32_t received_ = 0;
    std::uint32_t acknowledged_ = 0;
    bool endSent_ = false;
    bool serverEnded_ = false;
};

}  // namespace

bool WideGetWindowInForce(const ServerConnection& c) {
    return BatchTransferInForce(c) && (c.session.peerAnswer->features & feature::kWideGetWindow) != 0;
}

std::vector<batch::FileResult> GetBatch(ServerConnection& c, std::span<const BatchGetItem> items, int slot) {
    batch::Nonce nonce{};
    if (items.empty()) return {};
    if (!StartBatch(c, command::kBatchGet, nonce)) return std::vector<FileResult>(items.size(), FileResult::Failed);
    GetSession session(c, items, nonce, slot);
    if (!session.Run()) {
        LogLine(c, LogLevel::Warning, FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), "BatchGet"}));
        AbandonSession(c);
    }
    return session.Results();
}

}  // namespace quillet::protocol
