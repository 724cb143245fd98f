// "BatchPut" (feature::kBatchTransfer): many files taken on the connection, each stored as a
// single upload is (write rules, disc reserve, trash, one rename), a group at a time made durable
// before its files are confirmed. Data are acknowledged as they arrive; a full group goes to the
// commit queue's thread, which makes it durable and confirms it while more data arrive. Only the
// batch's end waits for the disc.

#include "platform/disk_space.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/mutex.h"
#include "protocol/batch_codec.h"
#include "services/storage/batch_link.h"
#include "services/storage/commit_queue.h"
#include "services/storage/file_store.h"
#include "services/storage/server_config.h"
#include "shared/md5.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;
using batch::Type;

// A group is made durable and confirmed once it holds this many files or bytes (or the batch ends).
constexpr std::size_t kGroupFiles = 256;
constexpr std::int64_t kGroupBytes = 32LL * 1024 * 1024;
// A flush of the whole file system also waits for every other writer's data: on a busy disc that
// costs seconds for one stored file. Smaller groups sync each file and folder by itself. The
// streams' commits share their flushes (shared_flush.h).
constexpr std::size_t kWholeFlushFiles = 32;
// The most folders of a group whose names are made durable one folder at a time.
constexpr std::size_t kFolderSyncs = 64;
// Checked files that may wait for the commit thread: while it flushes, the next groups arrive.
constexpr std::size_t kWaitingFiles = 4 * kGroupFiles;
// Data frames taken before an acknowledgement goes out even while more are waiting to be read:
// well inside the sender's window (batch_window.h), so that it never stalls on a busy receiver.
constexpr std::uint32_t kAckEvery = 8;

// The folders and every folder above them up to root (which the folders lie in).
std::set<std::string> WithFoldersAbove(const std::set<std::string>& folders, const std::string& root) {
    std::set<std::string> all;
    for (std::string folder : folders)
        while (folder.size() >= root.size() && folder.compare(0, root.size(), root) == 0 && all.insert(folder).second)
            folder = platform::ParentFolder(folder);
    return all;
}

class PutReceiver {
public:
    PutReceiver(CommandContext& c, const batch::Nonce& nonce)
        : c_(c), link_(c.link), channel_(link_, c.session.cipher, nonce, batch::Direction::ServerToClient),
          config_(c.server.config.Snapshot()),
          commits_([this](std::vector<Checked>& group) { return Commit(group); }, kWaitingFiles) {}
    ~PutReceiver() {
        (void)commits_.Drain();
        DropCurrent();
    }
    PutReceiver(const PutReceiver&) = delete;
    PutReceiver& operator=(const PutReceiver&) = delete;

    // false when the batch broke off: the connection is then closed.
    bool Run() {
        const int idleMs = config_.idleTimeoutSeconds * 1000;
        for (;;) {
            batch::Frame frame;
            batch::Arrival arrival = channel_.Next(frame, 0);
            // All that has arrived is taken: the sender learns of it before this end waits.
            if (arrival == batch::Arrival::Nothing) {
                if (!Acknowledge()) return Abort();
                arrival = channel_.Next(frame, idleMs);
            }
            if (arrival != batch::Arrival::Frame) return Abort();
            switch (frame.type) {
                case Type::FileHead:
                    if (current_ || !Head(frame.body)) return Abort();
                    break;
                case Type::Data:
                    if (!current_ || !Data(frame.body)) return Abort();
                    break;
                case Type::FileEnd:
                    if (!current_ || !End(frame.body)) return Abort();
                    break;
                case Type::FileDrop:
                    if (!current_) return Abort();
                    c_.Log(LogLevel::Info, "upload of " + BatchQuoted(current_->head.folder, current_->head.name) +
                                               " dropped by the client");
                    if (!Answer(current_->head.index, FileResult::Dropped)) return Abort();
                    DropCurrent();
                    break;
                case Type::BatchEnd:
                    if (current_ || !Acknowledge() || !Flush()) return Abort();
                    return Send(Type::BatchEnd, {});
                default:
                    return Abort();
            }
        }
    }

private:
    struct Incoming {
        batch::FileHead head;
        std::optional<FileResult> refused;  // set: the data are taken and thrown away
        std::string relative, target, tempPath;
        platform::File file;
        Md5 md5;
        DiskReservations::Hold space;
    };
    struct Checked {
        std::uint32_t index = 0;
        std::string folder, name, relative, target, tempPath;
        std::int64_t time = 0, size = 0;
        DiskReservations::Hold space;
    };

    // The committer's results and this thread's acknowledgements share the connection.
    bool Send(Type type, std::span<const std::uint8_t> body) {
        platform::MutexLock lock(sendMutex_);
        return channel_.Send(type, body);
    }

    bool Answer(std::uint32_t index, FileResult result) {
        return Send(Type::Result, batch::WriteResult({index, result}));
    }

    void DropCurrent() {
        if (!current_) return;
        current_->file.Close();
        if (!current_->tempPath.empty()) (void)platform::RemoveFile(current_->tempPath);
        current_.reset();
    }

    // What is whole and checked is still stored; only the file under way is lost.
    bool Abort() {
        DropCurrent();
        (void)Flush();
        c_.Log(LogLevel::Warning, "batch upload broke off");
        c_.link.Close();
        return false;
    }

    bool Head(std::span<const std::uint8_t> body) {
        auto head = batch::ReadFileHead(body);
        // Indices only grow: the client leaves out files it could not read itself.
        if (!head || head->index < nextIndex_ || head->index == UINT32_MAX) return false;
        nextIndex_ = head->index + 1;
        current_.emplace();
        Incoming& in = *current_;
        in.head = *head;
        const std::string root = c_.server.paths.ProjectRoot(c_.session.project);
        const auto target = FileInProject(root, head->folder, head->name);
        const auto relative = FolderToRelative(head->folder);
        const ProjectConfig* project = config_.FindProject(c_.session.project);
        const UserRecord* user = project ? project->FindUser(c_.session.user) : nullptr;
        const auto standing = target ? platform::StatusOf(*target) : std::nullopt;
        if (!target || !relative || (standing && !standing->isRegular)) {
            c_.Log(LogLevel::Warning, "refused batch upload target " + BatchQuoted(head->folder, head->name));
            in.refused = FileResult::Failed;
        } else if (user == nullptr || !MayWrite(*user, head->folder)) {
            c_.Log(LogLevel::Warning, "no write access for '" + c_.session.user + "' to " + BatchQuoted(head->folder, head->name));
            in.refused = FileResult::NoWriteAccess;
        } else {
            const auto space = platform::DiskSpaceOf(c_.server.paths.data);
            if (space) in.space = c_.server.reservations.TryHold(space->freeBytes, config_.diskReserveBytes, head->size);
            if (!in.space.Holds()) {
                c_.Log(LogLevel::Warning, "not enough disk space for " + BatchQuoted(head->folder, head->name));
                in.refused = FileResult::NoDiscSpace;
            }
        }
        if (!in.refused) {
            in.relative = relative->empty() ? head->name : *relative + "/" + head->name;
            in.target = *target;
            in.tempPath = NewTempPath(c_.server.paths, ".part");
            if (!in.file.Open(in.tempPath, platform::FileMode::CreateNew)) {
                const bool full = in.file.FoundNoSpace() || DiscFull(c_.server.paths.data);
                c_.Log(LogLevel::Error, "cannot create a temporary file in '" + c_.server.paths.Temp() + "'" +
                                            (full ? ": the data disc is full" : ""));
                in.tempPath.clear();
                in.refused = full ? FileResult::NoDiscSpace : FileResult::Failed;
            }
        }
        return decoder_.Begin(head->codec, static_cast<std::uint64_t>(head->size));
    }

    bool Data(std::span<const std::uint8_t> body) {
        Incoming& in = *current_;
        ++received_;
        if (!in.refused) {
            bool written = true;
            const bool decoded = decoder_.Decode(body, [&in, &written](std::span<const std::uint8_t> bytes) {
                in.md5.Update(bytes.data(), bytes.size());
                written = in.file.Write(bytes.data(), bytes.size());
                return written;
            });
            // Bytes that do not decode, or more than the head announced, are not that file; the
            // frames go on being taken, so the batch stays in step. A write that failed says why.
            if (!written) {
                const bool full = in.file.FoundNoSpace();
                c_.Log(LogLevel::Error, "upload of " + BatchQuoted(in.head.folder, in.head.name) + " stopped: cannot write" +
                                            (full ? ", the data disc is full" : ""));
                in.refused = full ? FileResult::NoDiscSpace : FileResult::Failed;
            } else if (!decoded) {
                in.refused = FileResult::DigestMismatch;
            }
        }
        return received_ - acknowledged_ < kAckEvery || Acknowledge();
    }

    // The data frames taken so far, unless the sender knows of them already.
    bool Acknowledge() {
        if (acknowledged_ == received_) return true;
        acknowledged_ = received_;
        return Send(Type::Ack, batch::WriteAck(received_));
    }

    bool End(std::span<const std::uint8_t> body) {
        const auto digest = batch::ReadFileEnd(body);
        if (!digest) return false;
        Incoming& in = *current_;
        if (!in.refused) {
            std::uint8_t sum[16];
            in.md5.Final(sum);
            if (!decoder_.Complete() || decoder_.Produced() != static_cast<std::uint64_t>(in.head.size) ||
                HexLower(sum, sizeof sum) != *digest)
                in.refused = FileResult::DigestMismatch;
        }
        const std::string what = BatchQuoted(in.head.folder, in.head.name) + " in project '" + c_.session.project + "'";
        if (in.refused) {
            if (*in.refused == FileResult::DigestMismatch)
                c_.Log(LogLevel::Error, "upload of " + what + " discarded: digest mismatch");
            const std::uint32_t index = in.head.index;
            DropCurrent();
            return Answer(index, *in.refused == FileResult::DigestMismatch ? FileResult::DigestMismatch : *in.refused);
        }
        Checked done;
        done.index = in.head.index;
        done.folder = in.head.folder;
        done.name = in.head.name;
        done.relative = in.relative;
        done.target = in.target;
        done.tempPath = in.tempPath;
        done.time = in.head.time;
        done.size = in.head.size;
        in.file.Close();  // a group of open files would eat the process's descriptors
        done.space = std::move(in.space);
        groupBytes_ += done.size;
        group_.push_back(std::move(done));
        current_.reset();
        if (group_.size() >= kGroupFiles || groupBytes_ >= kGroupBytes) return commits_.Push(TakeGroup());
        return true;
    }

    std::vector<Checked> TakeGroup() {
        std::vector<Checked> group = std::move(group_);
        group_.clear();
        groupBytes_ = 0;
        return group;
    }

    PlaceRequest RequestOf(const Checked& f) const {
        return {.project = c_.session.project, .relativeFile = f.relative, .target = f.target, .plain = f.tempPath,
                .windowsTime = f.time};
    }

    // Everything checked, committed and confirmed.
    bool Flush() {
        const bool pushed = commits_.Push(TakeGroup());
        return commits_.Drain() && pushed;
    }

    // Makes the group's files durable, places them and makes their names durable; only then are
    // they confirmed. One flush of the file system serves a large group; a small one, or where
    // that flush cannot be had, each file and folder is synced by itself.
    bool Commit(std::vector<Checked>& group) {
        if (group.empty()) return true;
        std::vector<std::pair<std::uint32_t, FileResult>> answers;
        std::set<std::string> folders;
        const bool flushWhole = group.size() >= kWholeFlushFiles;
        const bool whole = flushWhole && c_.server.flushes.Flush(c_.server.paths.Temp());
        std::uint64_t stored = 0;
        // The files whose data are durable and whose time and folders are set, by their place in
        // the group; the others are answered at once.
        std::vector<std::pair<Checked*, StoreResult>> placing;
        for (Checked& f : group) {
            platform::File file;
            const bool synced = whole || (file.Open(f.tempPath, platform::FileMode::ReadWrite) && file.Sync());
            const bool noSpace = !synced && file.FoundNoSpace();
            file.Close();
            if (!synced) {
                (void)platform::RemoveFile(f.tempPath);
                c_.Log(LogLevel::Error, "upload of " + BatchQuoted(f.folder, f.name) + " discarded: cannot write" +
                                            (noSpace ? ", the data disc is full" : ""));
                answers.emplace_back(f.index, noSpace ? FileResult::NoDiscSpace : FileResult::Failed);
                continue;
            }
            placing.emplace_back(&f, PreparePlacement(c_.server.paths, RequestOf(f)));
        }
        {
            // One hold of the lock for the group: the streams' commits took it in turns for every
            // file, and waited for each other more than they placed.
            platform::Mutex& placement = c_.server.projects.PlacementLock();
            const platform::MutexLock lock(placement);
            for (auto& [f, r] : placing)
                if (r == StoreResult::Stored) r = PlacePrepared(c_.server.paths, RequestOf(*f), placement);
        }
        for (auto& [f, r] : placing) {
            f->space.Release();
            const std::string what = BatchQuoted(f->folder, f->name) + " in project '" + c_.session.project + "'";
            if (r == StoreResult::Stored) {
                folders.insert(platform::ParentFolder(f->target));
                ++stored;
                c_.Log(LogLevel::Info, "stored " + what);
            } else {
                c_.Log(LogLevel::Error, "upload of " + what + " discarded: cannot write" +
                                            (r == StoreResult::NoSpace ? ", the data disc is full" : ""));
            }
            answers.emplace_back(f->index, r == StoreResult::Stored    ? FileResult::Stored
                                           : r == StoreResult::NoSpace ? FileResult::NoDiscSpace
                                                                       : FileResult::Failed);
        }
        group.clear();
        if (stored > 0) {
            c_.server.hashes.Invalidate(c_.session.project);
            c_.server.generation.Advance(stored);
            c_.server.changes.Changed(c_.session.project, PcKey(c_.session.user, c_.session.client), stored);
        }
        // The names are made durable by their folders' syncs, which wait for the journal but not
        // for the data the other streams are writing meanwhile; only many folders take a flush of
        // the whole file system. A folder made for the group holds its name in the one above it:
        // the folders above, up to the project's root, are synced as well.
        const std::string root = c_.server.paths.ProjectRoot(c_.session.project);
        folders = WithFoldersAbove(folders, root);
        bool durable = flushWhole && folders.size() > kFolderSyncs &&
                       c_.server.flushes.Flush(root);
        if (!durable) {
            durable = true;
            for (const std::string& folder : folders) durable = platform::SyncFolder(folder) && durable;
        }
        for (const auto& [index, result] : answers)
            if (!Answer(index, durable || result != FileResult::Stored ? result : FileResult::Failed)) return false;
        return true;
    }

    CommandContext& c_;
    ConnectionLink link_;
    batch::BatchChannel channel_;
    const ServerConfig config_;
    batch::ChunkDecoder decoder_;
    std::optional<Incoming> current_;
    std::vector<Checked> group_;
    std::int64_t groupBytes_ = 0;
    std::uint32_t nextIndex_ = 0;
    std::uint32_t received_ = 0;
    std::uint32_t acknowledged_ = 0;
    // One frame at a time: the commit thread's results, this thread's acks. It guards the sending
    // half of channel_ only (this thread reads the other half without it), which no annotation can
    // name.
    platform::Mutex sendMutex_;
    // Last: its thread is joined before anything it uses is destroyed.
    CommitQueue<Checked> commits_;
};

}  // namespace

void HandleBatchPut(CommandContext& c, const protocol::RequestFrame& f) {
    const auto nonce = OpenBatch(c, f, command::kBatchPut, 0);
    if (!nonce) return;
    PutReceiver receiver(c, *nonce);
    (void)receiver.Run();
}

}  // namespace quillet::storage
