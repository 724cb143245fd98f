// The client's delta get: it names the size of its local copy and streams that copy's block
// digests; the server answers with copies and the blocks that differ, and the file rebuilt from
// them into a temporary file takes the local file's place once its MD5 is the server's.

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/batch_start.h"
#include "protocol/block_digest.h"
#include "protocol/connection_log.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_rebuild.h"
#include "protocol/delta_transfer.h"
#include "protocol/download.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_paths.h"
#include "shared/added_slots.h"
#include "shared/file_neu.h"

#include <algorithm>
#include <optional>

namespace quillet::protocol {
namespace {

using batch::FileResult;
using batch::Type;

constexpr std::int64_t kBlock = static_cast<std::int64_t>(batch::kDeltaBlockSize);

class DeltaReceiver {
public:
    DeltaReceiver(ServerConnection& c, const BatchGetItem& item, int slot, const batch::Nonce& nonce)
        : c_(c), item_(item), slot_(slot), link_(*c.session.socket),
          channel_(link_, c.session.cipher, nonce, batch::Direction::ClientToServer), block_(batch::kDeltaBlockSize) {}
    ~DeltaReceiver() { Drop(); }
    DeltaReceiver(const DeltaReceiver&) = delete;
    DeltaReceiver& operator=(const DeltaReceiver&) = delete;

    // Opens the local copy; false when there is none worth rebuilding from.
    bool OpenBase(const std::string& path) {
        if (!digests_.Open(path, platform::FileMode::ReadShared) || !copies_.Open(path, platform::FileMode::ReadShared))
            return false;
        baseSize_ = digests_.Length();
        return baseSize_ >= kBlock;
    }

    // false when the transfer broke off.
    bool Run() {
        const std::vector<std::uint8_t> get = batch::WriteGetFile({0, item_.folder, item_.name, item_.size});
        const std::vector<std::uint8_t> base = batch::WriteDeltaBase({baseSize_});
        if (get.empty() || !channel_.Send(Type::GetFile, get) || !channel_.Send(Type::DeltaBase, base)) return false;
        const int timeoutMs = c_.context.timing.batchReplyTimeoutMs;
        while (!result_) {
            if (c_.context.shared.shutdown.IsSet()) return false;
            if (MoreDigests() && !SendDigests()) return false;
            batch::Frame frame;
            const batch::Arrival r = channel_.Next(frame, MoreDigests() ? 0 : timeoutMs);
            if (r == batch::Arrival::Broken) return false;
            if (r == batch::Arrival::Nothing) {
                if (MoreDigests()) continue;
                return false;
            }
            if (!Take(frame)) return false;
        }
        if (!channel_.Send(Type::BatchEnd, {})) return false;
        for (;;) {
            batch::Frame frame;
            if (channel_.Next(frame, timeoutMs) != batch::Arrival::Frame) return false;
            if (frame.type == Type::BatchEnd) return true;
            return false;
        }
    }

    // Places a whole file; the outcome of the one file.
    FileResult Finish() {
        if (result_ != FileResult::Stored) return result_.value_or(FileResult::Failed);
        out_.Close();
        digests_.Close();
        copies_.Close();
        const std::string path = tempPath_;
        tempPath_.clear();
        return PlaceReceivedFile(c_, item_.folder, item_.localName, path, item_.time, item_.mayReplace) ? FileResult::Stored
                                                                                                         : FileResult::Failed;
    }
    [[nodiscard]] std::int64_t LiteralBytes() const { return literal_; }

private:
    bool MoreDigests() const {
        return head_ && !result_ && digested_ < batch::BlockCount(baseSize_) &&
               digested_ < rebuild_.Produced() / kBlock + static_cast<std::int64_t>(batch::kDigestsAhead);
    }

    bool SendDigests() {
        batch::BlockDigests run;
        run.first = static_cast<std::uint32_t>(digested_);
        while (run.digests.size() < batch::kDigestsPerFrame && digested_ < batch::BlockCount(baseSize_)) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, baseSize_ - digested_ * kBlock));
            std::size_t got = 0;
            while (got < want) {
                const std::int64_t n = digests_.Read(block_.data() + got, want - got);
                if (n < 0) return false;
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            run.digests.push_back(batch::DigestBlock(std::span<const std::uint8_t>(block_.data(), got)));
            ++digested_;
        }
        return channel_.Send(Type::BlockDigests, batch::WriteBlockDigests(run));
    }

    void Drop() {
        out_.Close();
        if (!tempPath_.empty()) (void)CFileNeu::DeleteFileAt(tempPath_);
        tempPath_.clear();
    }

    void Refused(FileResult result) {
        std::string cause;
        switch (result) {
            case FileResult::Dropped: cause = Msg(c_, added_slot::kChangedDuringDownload); break;
            case FileResult::NotFound: cause = Msg(c_, slot::kFileNotFound); break;
            default: cause = Msg(c_, slot::kPreparingFile) + " " + Msg(c_, slot::kFailed); break;
        }
        LogLine(c_, LogLevel::Warning, FormatText("%s '%s': '%s\\%s' %s", {Msg(c_, slot::kProject), c_.identity.projectName,
                                                                          item_.folder, item_.name, cause}));
    }

    bool Take(const batch::Frame& frame) {
        switch (frame.type) {
            case Type::FileHead: return Head(frame.body);
            case Type::Data: {
                ++received_;
                if (!head_ || !rebuild_.Literal(frame.body)) return false;
                literal_ += static_cast<std::int64_t>(frame.body.size());
                return channel_.Send(Type::Ack, batch::WriteAck(received_));
            }
            case Type::CopyRange: {
                const auto copy = batch::ReadCopyRange(frame.body);
                return head_ && copy && rebuild_.Copy(*copy);
            }
            case Type::FileEnd: {
                const auto digest = batch::ReadFileEnd(frame.body);
                if (!head_ || !digest) return false;
                using Outcome = batch::DeltaRebuild::Outcome;
                const Outcome outcome = rebuild_.Finish(*digest);
                if (outcome != Outcome::Whole) {
                    LogLine(c_, LogLevel::Information, Msg(c_, slot::kRxFileTransmissionError));
                    Drop();
                }
                result_ = outcome == Outcome::Whole            ? FileResult::Stored
                          : outcome == Outcome::DigestMismatch ? FileResult::DigestMismatch
                                                               : FileResult::Failed;
                return true;
            }
            case Type::FileDrop:
                if (!head_) return false;
                Drop();
                Refused(FileResult::Dropped);
                result_ = FileResult::Dropped;
                return true;
            case Type::Result: {
                const auto r = batch::ReadResult(frame.body);
                if (!r || head_ || r->index != 0 || r->result == FileResult::Stored) return false;
                if (r->result != FileResult::NotFound) Refused(r->result);
                result_ = r->result;
                return true;
            }
            default:
                return false;
        }
    }

    bool Head(std::span<const std::uint8_t> body) {
        const auto head = batch::ReadFileHead(body);
        if (!head || head_ || head->index != 0 || head->codec != batch::Codec::Raw || head->folder != item_.folder ||
            head->name != item_.name || head->size > item_.size)
            return false;
        head_ = *head;
        const std::string base = c_.context.shared.BaseFolder();
        (void)CFileNeu::CreateFolderPath(TempPath(base, ""));
        tempPath_ = TempPath(base, MakeUniqueName(slot_) + ".part");
        (void)CFileNeu::DeleteFileAt(tempPath_);
        if (!out_.Open(tempPath_, platform::FileMode::CreateNew)) {
            LogLine(c_, LogLevel::Error, NoSpaceNamed(c_, FormatText("%s '%s'", {Msg(c_, slot::kCannotWriteTemp), tempPath_}),
                                                      out_.FoundNoSpace()));
            tempPath_.clear();
            // The data still come and are taken: the rebuild writes nowhere and fails.
        }
        rebuild_.Begin(copies_, baseSize_, out_, tempPath_, head_->size);
        return true;
    }

    ServerConnection& c_;
    const BatchGetItem& item_;
    int slot_;
    SocketBatchLink link_;
    batch::BatchChannel channel_;
    std::vector<std::uint8_t> block_;
    platform::File digests_;  // the local copy, read front to back for its digests
    platform::File copies_;   // the local copy, read where the server's copies point
    platform::File out_;
    std::string tempPath_;
    std::int64_t baseSize_ = 0;
    std::int64_t digested_ = 0;
    std::int64_t literal_ = 0;
    std::uint32_t received_ = 0;
    std::optional<batch::FileHead> head_;
    batch::DeltaRebuild rebuild_;
    std::optional<FileResult> result_;
};

}  // namespace

batch::FileResult GetDelta(ServerConnection& c, const BatchGetItem& item, int slot) {
    const auto path = LocalFilePath(c.identity.projectRoot, item.folder, item.localName);
    if (!DeltaTransferInForce(c) || !path) return FileResult::NotFound;
    const auto local = platform::StatusOf(*path);
    if (!local || !local->isRegular || local->size < kBlock) return FileResult::NotFound;
    batch::Nonce nonce{};
    if (!StartBatch(c, command::kDeltaGet, nonce)) return FileResult::Failed;
    DeltaReceiver session(c, item, slot, nonce);
    // A copy gone since a moment ago leaves the batch open with nothing to say in it.
    if (!session.OpenBase(*path) || !session.Run()) {
        LogLine(c, LogLevel::Warning, FormatText("%s '%s'", {Msg(c, slot::kNoAnswerForCommand), "DeltaGet"}));
        AbandonSession(c);
        return FileResult::Failed;
    }
    const FileResult result = session.Finish();
    if (result == FileResult::Stored)
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s': %s '%s\\%s' (%s)",
                           {Msg(c, slot::kProject), c.identity.projectName, Msg(c, slot::kFileReceived), item.folder,
                            item.name, std::to_string(session.LiteralBytes()) + " of " + std::to_string(item.size) + " bytes"}));
    return result;
}

}  // namespace quillet::protocol
