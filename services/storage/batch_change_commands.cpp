// "BatchChanges" (feature::kBatchChanges): deletions, moves and comparisons of the project's files
// taken as they arrive, each with the checks and the trash of a single deletion, each answered by
// its own result; the data generation advances, the hashes are dropped and the watchers are told
// once for every group of changes instead of once for every file.

#include "protocol/change_frames.h"
#include "services/storage/batch_link.h"
#include "services/storage/project_file_changes.h"
#include "services/storage/server_features.h"

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
namespace changes = protocol::changes;
using batch::FileResult;
using batch::Type;

// The changes made so far are announced at least this often, so that a long batch does not keep
// the watchers waiting to its end.
constexpr std::uint64_t kAnnounceEvery = 256;

FileResult ResultOf(FileChange change) {
    switch (change) {
        case FileChange::Done:
        case FileChange::AlreadyGone: return FileResult::Stored;
        case FileChange::NoWriteAccess: return FileResult::NoWriteAccess;
        case FileChange::NotFound: return FileResult::NotFound;
        case FileChange::Exists: return FileResult::Exists;
        case FileChange::Differs: return FileResult::Differs;
        case FileChange::Refused:
        case FileChange::Failed: break;
    }
    return FileResult::Failed;
}

class ChangeReceiver {
public:
    ChangeReceiver(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient) {}
    ~ChangeReceiver() { Announce(); }
    ChangeReceiver(const ChangeReceiver&) = delete;
    ChangeReceiver& operator=(const ChangeReceiver&) = delete;

    bool Run() {
        const int idleMs = c_.server.config.Snapshot().idleTimeoutSeconds * 1000;
        for (;;) {
            batch::Frame frame;
            if (channel_.Next(frame, idleMs) != batch::Arrival::Frame) return Abort();
            std::optional<std::pair<std::uint32_t, FileChange>> done;
            switch (frame.type) {
                case Type::DeleteFile:
                    if (const auto d = changes::ReadDeleteFile(frame.body))
                        done.emplace(d->index, DeleteProjectFile(c_, d->folder, d->name));
                    break;
                case Type::MoveFile:
                    if (const auto m = changes::ReadMoveFile(frame.body))
                        done.emplace(m->index, MoveProjectFile(c_, m->folder, m->name, m->toFolder, m->toName, m->digest));
                    break;
                case Type::SameFile:
                    // A comparison changes nothing: it is not counted.
                    if (const auto s = changes::ReadSameFile(frame.body)) {
                        const FileChange same = CompareProjectFile(c_, s->folder, s->name, s->digest);
                        done.emplace(s->index, same == FileChange::Done ? FileChange::AlreadyGone : same);
                    }
                    break;
                case Type::BatchEnd:
                    Announce();
                    return channel_.Send(Type::BatchEnd, {});
                default:
                    break;
            }
            if (!done) return Abort();
            if (Changed(done->second) && ++unannounced_ >= kAnnounceEvery) Announce();
            if (!channel_.Send(Type::Result, batch::WriteResult({done->first, ResultOf(done->second)}))) return Abort();
        }
    }

private:
    void Announce() {
        if (unannounced_ == 0) return;
        c_.server.hashes.Invalidate(c_.session.project);
        c_.server.generation.Advance(unannounced_);
        c_.server.changes.Changed(c_.session.project, PcKey(c_.session.user, c_.session.client), unannounced_);
        unannounced_ = 0;
    }

    // What was done stays done (and is announced); the rest is not carried out.
    bool Abort() {
        Announce();
        c_.Log(LogLevel::Warning, "batch of changes broke off");
        c_.link.Close();
        return false;
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    std::uint64_t unannounced_ = 0;
};

}  // namespace

void HandleBatchChanges(CommandContext& c, const protocol::RequestFrame& f) {
    const auto nonce = OpenBatch(c, f, command::kBatchChanges, protocol::feature::kBatchChanges);
    if (!nonce) return;
    ChangeReceiver receiver(c, *nonce);
    (void)receiver.Run();
}

}  // namespace quillet::storage
