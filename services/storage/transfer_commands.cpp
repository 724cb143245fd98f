// Moving files: downloads (prepare, ready, blocks), uploads (prepare, blocks, end) and deletion.

#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "protocol/data_block.h"
#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol/reply_frames.h"
#include "protocol/request_readers.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "services/storage/project_file_changes.h"
#include "services/storage/server_config.h"
#include "services/storage/server_features.h"
#include "shared/md5.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace quillet::storage {
namespace {

// Config files that the server-remote program sends are small; nothing larger is taken.
constexpr std::int64_t kConfigUploadLimit = 16LL * 1024 * 1024;

std::string Quoted(const protocol::FileRequest& f) { return "'" + f.folder + "\\" + f.name + "'"; }

const UserRecord* SessionUser(const CommandContext& c, ServerConfig& config) {
    config = c.server.config.Snapshot();
    const ProjectConfig* p = config.FindProject(c.session.project);
    return p ? p->FindUser(c.session.user) : nullptr;
}

// The most an upload may bring in: a packed file is at most slightly larger than the file.
std::int64_t UploadLimit(const UploadState& u) {
    if (u.kind == UploadKind::ConfigFile) return kConfigUploadLimit;
    return protocol::TransferLimit(u.size);
}

// What an accepted upload may take on disc: the packed bytes as they arrive and the file they
// unpack to (a file above the packing limit travels unpacked and is one copy).
std::int64_t DiscNeeded(const UploadState& u) {
    // No disc has that much room; the sum below must not overflow.
    if (u.size > std::numeric_limits<std::int64_t>::max() / 4) return std::numeric_limits<std::int64_t>::max();
    return UploadLimit(u) + (u.size <= kLargestPackedSize ? u.size : 0);
}

// Unpacks, checks and stores a project file upload; logs the outcome.
bool StoreAndLog(const ServerContext& server, const std::string& project, const std::string& pc,
                 const std::string& peer, const UploadState& u) {
    const StoreResult r = StoreUpload(server.paths, project, u.relative, u.target,
                                      {u.receivedPath, u.received, u.size, u.digest, u.windowsTime},
                                      server.projects.PlacementLock());
    const std::string what = "'" + u.folder + "\\" + u.name + "' in project '" + project + "'";
    if (r == StoreResult::Stored) {
        server.hashes.Invalidate(project);
        server.generation.Advance();
        server.changes.Changed(project, pc);
        server.log.Write(LogLevel::Info, peer + ": stored " + what);
    } else {
        server.log.Write(LogLevel::Error, peer + ": upload of " + what + " discarded: " +
                                               (r == StoreResult::DigestMismatch ? "digest mismatch"
                                                : r == StoreResult::Unpacked ? "cannot unpack"
                                                : r == StoreResult::NoSpace  ? "cannot write, the data disc is full"
                                                                             : "cannot write"));
    }
    return r == StoreResult::Stored;
}

// Appends the data of an upload block, in memory while the upload is a small one.
bool AppendReceived(const DataPaths& paths, UploadState& u, std::span<const std::uint8_t> data) {
    const std::int64_t length = u.inMemory ? static_cast<std::int64_t>(u.received.size()) : u.file.Length();
    if (length < 0 || length + static_cast<std::int64_t>(data.size()) > UploadLimit(u)) return false;
    if (u.inMemory && u.received.size() + data.size() > kReceivedInMemoryLimit) {
        // More than a packed small file can be: from here on it goes to a file like larger uploads.
        u.receivedPath = NewTempPath(paths, ".part");
        if (!u.file.Open(u.receivedPath, platform::FileMode::CreateNew) ||
            !u.file.Write(u.received.data(), u.received.size()))
            return false;
        u.inMemory = false;
        u.received = std::vector<std::uint8_t>{};
    }
    if (!u.inMemory) return u.file.Write(data.data(), data.size());
    u.received.insert(u.received.end(), data.begin(), data.end());
    return true;
}

// The next bytes of the prepared download: the count (0 at the end) or -1 on a read error.
std::int64_t ReadPrepared(DownloadState& d, std::uint8_t* out, std::size_t count) {
    if (!d.inMemory) return d.file.Read(out, count);
    const std::size_t n = std::min(count, d.zipBytes.size() - d.zipBytesSent);
    std::memcpy(out, d.zipBytes.data() + d.zipBytesSent, n);
    d.zipBytesSent += n;
    return static_cast<std::int64_t>(n);
}

void FinishDownload(Session& s, const DataPaths& paths) {
    s.download.file.Close();
    if (s.download.zipPath.rfind(paths.Temp(), 0) == 0) (void)platform::RemoveFile(s.download.zipPath);
    s.download = DownloadState{};
}

}  // namespace

void HandlePrepareReceiveFile(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadPrepareReceiveBody(*body) : std::nullopt;
    if (!request) {
        c.Log(LogLevel::Warning, "unreadable PrepareReceiveFile request");
        (void)c.Status(command::kPrepareReceiveFile, status::kFailed);
        return;
    }
    if (request->route != protocol::route::kThisConnection && request->route != protocol::route::kWebExchange) {
        c.Log(LogLevel::Warning, "download " + Quoted(request->file) + " by an unknown route");
        (void)c.Status(command::kPrepareReceiveFile, status::kFailed);
        return;
    }
    auto path = FileInProject(c.server.paths.ProjectRoot(c.session.project), request->file.folder, request->file.name);
    const auto status = path ? platform::StatusOf(*path) : std::nullopt;
    if (!path) c.Log(LogLevel::Warning, "refused path outside the project: " + Quoted(request->file));
    if (!status || !status->isRegular) {
        if (path) c.Log(LogLevel::Warning, "file to send not found: " + Quoted(request->file));
        (void)c.Status(command::kPrepareReceiveFile, status::kFailed);
        return;
    }
    (void)c.Status(command::kPrepareReceiveFile, status::kOk);
    if (request->route == protocol::route::kWebExchange) OfferExchangeDownload(c, *path, request->fileKey);
    else OfferDownload(c, *path, OfferedFile::ToPack);
}

void HandleFileReadyForTx(CommandContext& c, const protocol::RequestFrame&) {
    Session& s = c.session;
    // A client that sent this right behind its "PrepareXMLFile" would only be sent back to ask
    // again a round trip later: a list still being packed is waited for a moment.
    if (s.download.offered && FeatureInForce(s, protocol::feature::kPipelinedStart)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.server.timing.readyWaitMs);
        while (s.job.Running() && !c.server.stopping && MillisecondsLeft(deadline) > 0)
            (void)s.job.WaitFor(std::min(c.server.timing.stopCheckMs, MillisecondsLeft(deadline)));
    }
    if (!s.download.offered || s.job.Running()) {
        (void)c.Status(command::kFileReadyForTx, status::kNotReady);  // not ready (yet)
        return;
    }
    if (!s.download.ready) {
        c.Log(LogLevel::Error, "the file to send could not be prepared");
        FinishDownload(s, c.server.paths);
        (void)c.Status(command::kFileReadyForTx, status::kFailed);
        return;
    }
    const std::string& name = s.download.exchangeName;  // empty unless on the web exchange
    std::vector<std::uint8_t> data(34 + name.size());
    data[0] = protocol::ready::kFileOffered;
    std::memcpy(data.data() + 1, s.download.digest.data(), 32);
    data[33] = static_cast<std::uint8_t>(name.size());
    std::memcpy(data.data() + 34, name.data(), name.size());
    (void)c.Reply(command::kFileReadyForTx, data);
}

void HandleReceiveFile(CommandContext& c, const protocol::RequestFrame& f) {
    Session& s = c.session;
    // While the file is still being packed, "FileReadyForTX" frames keep the client waiting for
    // its block.
    static constexpr auto kStillWorking = protocol::FixedReply<0>(command::kFileReadyForTx, {});
    const ServerTiming& timing = c.server.timing;
    const int pollsPerNote = std::max(1, timing.stillPackingNoteMs / std::max(1, timing.packWaitPollMs));
    for (int waited = 0; !s.job.WaitFor(timing.packWaitPollMs); ++waited) {
        if (c.server.stopping) return;
        if (waited % pollsPerNote == pollsPerNote - 1 && !c.link.Send(kStillWorking)) return;
    }
    if (!s.download.ready) {
        (void)c.link.Send(protocol::kDownloadEnd);
        return;
    }
    const bool repeat = f.payload.size() == 1 && f.payload[0] == protocol::receive::kSameBlockAgain;
    if (repeat && !s.download.lastBlock.empty()) {
        (void)c.link.Send(s.download.lastBlock);
        return;
    }
    if (!s.download.inMemory && !s.download.file.IsOpen() &&
        !s.download.file.Open(s.download.zipPath, platform::FileMode::ReadShared)) {
        c.Log(LogLevel::Error, "cannot open the prepared file");
        FinishDownload(s, c.server.paths);
        (void)c.link.Send(protocol::kDownloadEnd);
        return;
    }
    std::vector<std::uint8_t>& plain = s.blockPlain;
    plain.resize(protocol::kChunkAreaSize + 1);
    const auto n = ReadPrepared(s.download, plain.data() + 1, protocol::kChunkDataMax);
    if (n <= 0) {
        if (n < 0) c.Log(LogLevel::Error, "read error in the prepared file");
        FinishDownload(s, c.server.paths);
        (void)c.link.Send(protocol::kDownloadEnd);
        return;
    }
    // The area past the data is sealed too: it holds zeros, not what an earlier block left.
    std::fill(plain.begin() + 1 + n, plain.end(), std::uint8_t{0});
    std::vector<std::uint8_t>& block = s.download.lastBlock;
    block.assign(protocol::kDownloadBlockSize, 0);
    CMD5 md5;
    if (protocol::SealDownloadBlock(s.cipher, md5, s.filler, plain, static_cast<std::size_t>(n), block) == 0) {
        FinishDownload(s, c.server.paths);
        (void)c.link.Send(protocol::kDownloadEnd);
        return;
    }
    (void)c.link.Send(block);
}

void HandlePrepareTransmitFile(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadPrepareTransmitBody(*body) : std::nullopt;
    if (!request) {
        c.Log(LogLevel::Warning, "unreadable PrepareTransmitFile request");
        (void)c.Status(command::kPrepareTransmitFile, status::kFailed);
        return;
    }
    const std::string root = c.server.paths.ProjectRoot(c.session.project);
    auto target = FileInProject(root, request->file.folder, request->file.name);
    auto relative = FolderToRelative(request->file.folder);
    if (!target || !relative) {
        c.Log(LogLevel::Warning, "refused path outside the project: " + Quoted(request->file));
        (void)c.Status(command::kPrepareTransmitFile, status::kFailed);
        return;
    }
    ServerConfig config;
    const UserRecord* user = SessionUser(c, config);
    if (user == nullptr || !MayWrite(*user, request->file.folder)) {
        c.Log(LogLevel::Warning, "no write access for '" + c.session.user + "' to " + Quoted(request->file));
        (void)c.Status(command::kPrepareTransmitFile, status::kNoWriteAccess);
        return;
    }
    if (const auto st = platform::StatusOf(*target); st && (st->isFolder || st->isSymlink)) {
        c.Log(LogLevel::Warning, "upload target is not a plain file: " + Quoted(request->file));
        (void)c.Status(command::kPrepareTransmitFile, status::kFailed);
        return;
    }
    StartNewUpload(c.session, UploadKind::ProjectFile);
    UploadState& u = c.session.upload;
    u.size = request->size;
    const auto space = platform::DiskSpaceOf(c.server.paths.data);
    if (space) u.space = c.server.reservations.TryHold(space->freeBytes, config.diskReserveBytes, DiscNeeded(u));
    if (!u.space.Holds()) {
        c.Log(LogLevel::Warning, "not enough disk space for " + Quoted(request->file));
        u = UploadState{};
        (void)c.Status(command::kPrepareTransmitFile, status::kNoDiscSpace);
        return;
    }
    u.folder = request->file.folder;
    u.name = request->file.name;
    u.relative = relative->empty() ? request->file.name : *relative + "/" + request->file.name;
    u.target = *target;
    u.digest = request->digest;
    u.size = request->size;
    u.windowsTime = request->time;
    u.inMemory = u.size >= 0 && u.size <= kHeldInMemorySize;
    if (!u.inMemory) u.receivedPath = NewTempPath(c.server.paths, ".part");
    if (!u.inMemory && !u.file.Open(u.receivedPath, platform::FileMode::CreateNew)) {
        c.Log(LogLevel::Error, "cannot create a temporary file in '" + c.server.paths.Temp() + "'");
        u = UploadState{};
        (void)c.Status(command::kPrepareTransmitFile, status::kFailed);
        return;
    }
    u.active = true;
    (void)c.Status(command::kPrepareTransmitFile, status::kOk);
}

void HandleUpload(CommandContext& c, const protocol::RequestFrame& f) {
    UploadState& u = c.session.upload;
    if (!u.active) {
        (void)c.Status(command::kTxFileClientToServer, status::kFailed);
        return;
    }
    if (f.kind == protocol::RequestKind::Short) {
        if (f.byte3 != 0) {
            (void)c.Status(command::kTxFileClientToServer, status::kFailed);
            return;
        }
        u.file.Close();
        u.active = false;
        // A small file is stored before the answer: the client learns whether it was kept, and
        // its next "ServerAvailable" needs no second try (each costs it a pause). Larger ones
        // are unpacked and stored beside the connection; "ServerAvailable" answers busy till then.
        if (u.kind == UploadKind::ProjectFile && u.size <= kStoreBeforeAnswerSize) {
            const bool stored = StoreAndLog(c.server, c.session.project, PcKey(c.session.user, c.session.client), c.peer, u);
            u.received = std::vector<std::uint8_t>{};
            u.space.Release();
            (void)c.Status(command::kTxFileClientToServer, stored ? status::kOk : status::kFailed);
            return;
        }
        (void)c.Status(command::kTxFileClientToServer, status::kOk);
        const ServerContext& server = c.server;
        const std::string project = c.session.project;
        const std::string peer = c.peer;
        const std::string pc = PcKey(c.session.user, c.session.client);
        UploadState* done = &u;
        c.session.job.Start([&server, project, pc, peer, done] {
            if (done->kind == UploadKind::ConfigFile) return StoreConfigUpload(server, *done);
            (void)StoreAndLog(server, project, pc, peer, *done);
            done->space.Release();
        });
        return;
    }
    std::vector<std::uint8_t>& plain = c.session.blockPlain;
    plain.resize(protocol::kChunkAreaSize + 1);
    CMD5 md5;
    const protocol::OpenedBlock opened = protocol::OpenUploadBlock(c.session.cipher, md5, f.payload, plain);
    if (opened.status != protocol::BlockStatus::Ok) {
        (void)c.Status(command::kTxFileClientToServer, status::kSendAgain);  // damaged on the way: send it again
        return;
    }
    if (!AppendReceived(c.server.paths, u, opened.data)) {
        c.Log(LogLevel::Error, "upload of '" + u.folder + "\\" + u.name + "' stopped: too large or cannot write");
        u.file.Close();
        (void)platform::RemoveFile(u.receivedPath);
        u = UploadState{};
        (void)c.Status(command::kTxFileClientToServer, status::kFailed);
        return;
    }
    (void)c.Status(command::kTxFileClientToServer, status::kOk);
}

void HandleDeleteServerFile(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadDeleteBody(*body) : std::nullopt;
    if (!request) {
        c.Log(LogLevel::Warning, "unreadable DeleteServerFile request");
        (void)c.Status(command::kDeleteServerFile, status::kFailed);
        return;
    }
    const FileChange change = DeleteProjectFile(c, request->folder, request->name);
    if (Changed(change)) {
        c.server.hashes.Invalidate(c.session.project);
        c.server.generation.Advance();
        c.server.changes.Changed(c.session.project, PcKey(c.session.user, c.session.client));
    }
    (void)c.Status(command::kDeleteServerFile, change == FileChange::Done || change == FileChange::AlreadyGone ? status::kOk
                                               : change == FileChange::NoWriteAccess ? status::kNoWriteAccess
                                                                                     : status::kFailed);
}

}  // namespace quillet::storage
