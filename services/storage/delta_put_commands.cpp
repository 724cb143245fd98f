// "DeltaPut" (feature::kDeltaTransfer): one large file that changed on the client, rebuilt from
// the server's copy and the blocks that differ. The server streams the block digests of its copy
// while it takes the client's instructions, writes the result to a temporary file in order with
// its MD5, and stores it only when that digest is the one the client names; the copy it replaces
// goes to the trash as for any upload.

#include "platform/disk_space.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/block_digest.h"
#include "protocol/delta_frames.h"
#include "protocol/delta_rebuild.h"
#include "services/storage/batch_link.h"
#include "services/storage/file_store.h"
#include "services/storage/project_changes.h"
#include "services/storage/server_config.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;
using batch::Type;

constexpr std::int64_t kBlock = static_cast<std::int64_t>(batch::kDeltaBlockSize);

class DeltaReceiver {
public:
    DeltaReceiver(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient),
          config_(c.server.config.Snapshot()), buffer_(batch::kDeltaBlockSize) {}
    ~DeltaReceiver() { Drop(); }
    DeltaReceiver(const DeltaReceiver&) = delete;
    DeltaReceiver& operator=(const DeltaReceiver&) = delete;

    // false when the transfer broke off: the connection is then closed.
    bool Run() {
        const int idleMs = config_.idleTimeoutSeconds * 1000;
        for (;;) {
            if (MoreDigests()) {
                if (!SendDigests()) return Abort();
            }
            batch::Frame frame;
            const batch::Arrival arrival = channel_.Next(frame, MoreDigests() ? 0 : idleMs);
            if (arrival == batch::Arrival::Broken) return Abort();
            if (arrival == batch::Arrival::Nothing) {
                if (MoreDigests()) continue;
                return Abort();
            }
            switch (frame.type) {
                case Type::FileHead:
                    if (headSeen_ || !Head(frame.body)) return Abort();
                    break;
                case Type::Data:
                    if (!Open() || !Literal(frame.body)) return Abort();
                    break;
                case Type::CopyRange:
                    if (!Open() || !Copy(frame.body)) return Abort();
                    break;
                case Type::FileEnd:
                    if (!Open() || !End(frame.body)) return Abort();
                    break;
                case Type::FileDrop:
                    if (!Open()) return Abort();
                    c_.Log(LogLevel::Info, "delta upload of " + What() + " dropped by the client");
                    Drop();
                    if (!Answer(FileResult::Dropped)) return Abort();
                    break;
                case Type::BatchEnd:
                    if (!headSeen_ || Open()) return Abort();
                    return channel_.Send(Type::BatchEnd, {});
                default:
                    return Abort();
            }
        }
    }

private:
    // The head was taken and no outcome has been answered yet.
    bool Open() const { return headSeen_ && !answered_; }
    bool MoreDigests() const {
        return Open() && !refused_ && digested_ < batch::BlockCount(baseSize_) &&
               digested_ < rebuild_.Produced() / kBlock + static_cast<std::int64_t>(batch::kDigestsAhead);
    }
    std::string What() const { return BatchQuoted(head_.folder, head_.name) + " in project '" + c_.session.project + "'"; }

    bool Answer(FileResult result) {
        answered_ = true;
        return channel_.Send(Type::Result, batch::WriteResult({head_.index, result}));
    }

    void Drop() {
        out_.Close();
        if (!tempPath_.empty()) (void)platform::RemoveFile(tempPath_);
        tempPath_.clear();
        space_.Release();
    }

    bool Abort() {
        Drop();
        c_.Log(LogLevel::Warning, "delta upload broke off");
        c_.link.Close();
        return false;
    }

    // Refused before anything was rebuilt: the client sends its end and may send the file whole.
    bool Refuse(FileResult why, const std::string& text) {
        c_.Log(why == FileResult::NotFound ? LogLevel::Info : LogLevel::Warning, text);
        refused_ = true;
        Drop();
        return Answer(why);
    }

    bool Head(std::span<const std::uint8_t> body) {
        const auto head = batch::ReadFileHead(body);
        if (!head || head->codec != batch::Codec::Raw) return false;
        headSeen_ = true;
        head_ = *head;
        const std::string root = c_.server.paths.ProjectRoot(c_.session.project);
        const auto target = FileInProject(root, head_.folder, head_.name);
        const auto relative = FolderToRelative(head_.folder);
        const ProjectConfig* project = config_.FindProject(c_.session.project);
        const UserRecord* user = project ? project->FindUser(c_.session.user) : nullptr;
        if (!target || !relative) return Refuse(FileResult::Failed, "refused delta upload target " + BatchQuoted(head_.folder, head_.name));
        if (user == nullptr || !MayWrite(*user, head_.folder))
            return Refuse(FileResult::NoWriteAccess,
                          "no write access for '" + c_.session.user + "' to " + BatchQuoted(head_.folder, head_.name));
        const auto standing = platform::StatusOf(*target);
        // The copy is held open: what it reads stays one version even if the name is replaced.
        if (!standing || !standing->isRegular || !base_.Open(*target, platform::FileMode::ReadShared) ||
            !reader_.Open(*target, platform::FileMode::ReadShared))
            return Refuse(FileResult::NotFound, "no copy to rebuild " + What() + " from");
        baseSize_ = base_.Length();
        if (baseSize_ < kBlock) return Refuse(FileResult::NotFound, "no copy to rebuild " + What() + " from");
        const auto space = platform::DiskSpaceOf(c_.server.paths.data);
        if (space) space_ = c_.server.reservations.TryHold(space->freeBytes, config_.diskReserveBytes, head_.size);
        if (!space_.Holds()) return Refuse(FileResult::NoDiscSpace, "not enough disk space for " + What());
        relative_ = relative->empty() ? head_.name : *relative + "/" + head_.name;
        target_ = *target;
        tempPath_ = NewTempPath(c_.server.paths, ".part");
        if (!out_.Open(tempPath_, platform::FileMode::CreateNew)) {
            tempPath_.clear();
            const bool full = out_.FoundNoSpace() || DiscFull(c_.server.paths.data);
            return Refuse(full ? FileResult::NoDiscSpace : FileResult::Failed,
                          "cannot create a temporary file in '" + c_.server.paths.Temp() + "'");
        }
        rebuild_.Begin(reader_, baseSize_, out_, tempPath_, head_.size);
        return channel_.Send(Type::DeltaBase, batch::WriteDeltaBase({baseSize_}));
    }

    // Reads the next whole frame's worth of the copy's blocks and sends their digests. A copy
    // that shrank meanwhile gives fewer: the rebuilt file then fails its digest.
    bool SendDigests() {
        batch::BlockDigests run;
        run.first = static_cast<std::uint32_t>(digested_);
        while (run.digests.size() < batch::kDigestsPerFrame && digested_ < batch::BlockCount(baseSize_)) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, baseSize_ - digested_ * kBlock));
            const std::int64_t got = ReadFully(base_, want);
            if (got < 0) return false;
            run.digests.push_back(batch::DigestBlock(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got))));
            ++digested_;
        }
        return channel_.Send(Type::BlockDigests, batch::WriteBlockDigests(run));
    }

    std::int64_t ReadFully(platform::File& file, std::size_t want) {
        std::size_t total = 0;
        while (total < want) {
            const std::int64_t n = file.Read(buffer_.data() + total, want - total);
            if (n < 0) return -1;
            if (n == 0) break;
            total += static_cast<std::size_t>(n);
        }
        return static_cast<std::int64_t>(total);
    }

    bool Literal(std::span<const std::uint8_t> body) {
        ++received_;
        // More than the head announced is no file the client has.
        if (refused_ || !rebuild_.Literal(body)) return false;
        return channel_.Send(Type::Ack, batch::WriteAck(received_));
    }

    bool Copy(std::span<const std::uint8_t> body) {
        const auto copy = batch::ReadCopyRange(body);
        return !refused_ && copy && rebuild_.Copy(*copy);
    }

    bool End(std::span<const std::uint8_t> body) {
        const auto digest = batch::ReadFileEnd(body);
        if (refused_ || !digest) return false;
        using Outcome = batch::DeltaRebuild::Outcome;
        const Outcome outcome = rebuild_.Finish(*digest);
        if (outcome == Outcome::Whole) return Answer(Store());
        if (outcome == Outcome::DigestMismatch)
            c_.Log(LogLevel::Warning, "delta upload of " + What() + " discarded: digest mismatch");
        else
            c_.Log(LogLevel::Error, "delta upload of " + What() + " discarded: cannot write" +
                                        (outcome == Outcome::NoSpace ? ", the data disc is full" : ""));
        Drop();
        return Answer(outcome == Outcome::DigestMismatch ? FileResult::DigestMismatch
                      : outcome == Outcome::NoSpace      ? FileResult::NoDiscSpace
                                                         : FileResult::Failed);
    }

    // Synced, placed (the old version kept in the trash), its folder synced: only then stored.
    FileResult Store() {
        const bool synced = out_.Sync();
        const bool noSpace = !synced && out_.FoundNoSpace();
        out_.Close();
        base_.Close();
        reader_.Close();
        if (!synced) {
            Drop();
            return noSpace ? FileResult::NoDiscSpace : FileResult::Failed;
        }
        const StoreResult r = PlaceFile(c_.server.paths,
                                        {.project = c_.session.project, .relativeFile = relative_, .target = target_,
                                         .plain = tempPath_, .windowsTime = head_.time},
                                        c_.server.projects.PlacementLock());
        tempPath_.clear();
        space_.Release();
        if (r != StoreResult::Stored) {
            c_.Log(LogLevel::Error, "delta upload of " + What() + " discarded: cannot write");
            return r == StoreResult::NoSpace ? FileResult::NoDiscSpace : FileResult::Failed;
        }
        c_.server.hashes.Invalidate(c_.session.project);
        c_.server.generation.Advance(1);
        c_.server.changes.Changed(c_.session.project, PcKey(c_.session.user, c_.session.client), 1);
        if (!platform::SyncFolder(platform::ParentFolder(target_))) return FileResult::Failed;
        c_.Log(LogLevel::Info, "stored " + What() + " from " + std::to_string(received_) + " changed blocks");
        return FileResult::Stored;
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    const ServerConfig config_;
    std::vector<std::uint8_t> buffer_;
    batch::FileHead head_;
    bool headSeen_ = false;
    bool refused_ = false;
    bool answered_ = false;
    std::string relative_, target_, tempPath_;
    platform::File base_;    // read front to back for the digests
    platform::File reader_;  // read where the client's copies point
    platform::File out_;
    batch::DeltaRebuild rebuild_;
    DiskReservations::Hold space_;
    std::int64_t baseSize_ = 0;
    std::int64_t digested_ = 0;
    std::uint32_t received_ = 0;
};

}  // namespace

void HandleDeltaPut(CommandContext& c, const protocol::RequestFrame& f) {
    const auto nonce = OpenBatch(c, f, command::kDeltaPut, protocol::feature::kDeltaTransfer);
    if (!nonce) return;
    DeltaReceiver receiver(c, *nonce);
    (void)receiver.Run();
}

}  // namespace quillet::storage
