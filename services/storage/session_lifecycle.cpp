// The parts of a session that outlive one command: ending it, and offering a file for download.

#include "platform/file_system.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "shared/md5.h"

#include <utility>

namespace quillet::storage {

void EndSession(CommandContext& c) {
    Session& s = c.session;
    s.job.Wait();
    // The file follows each session's changes: a copy of the data folder taken between sessions
    // carries their count.
    c.server.generation.Flush();
    if (s.upload.active) {
        s.upload.file.Close();
        (void)platform::RemoveFile(s.upload.receivedPath);
        c.Log(LogLevel::Warning, "upload of '" + s.upload.folder + "\\" + s.upload.name +
                                     "' ended before it was complete; nothing was stored");
    }
    s.upload = UploadState{};
    s.download.file.Close();
    if (!s.download.zipPath.empty() && s.download.zipPath.rfind(c.server.paths.Temp(), 0) == 0)
        (void)platform::RemoveFile(s.download.zipPath);
    s.download = DownloadState{};
    if (!s.listPath.empty()) (void)platform::RemoveFile(s.listPath);
    s.listPath.clear();
    // Nothing of the session is left that lives in its temporary folder; a later session of the
    // connection makes it anew.
    if (!c.server.paths.connectionTemp.empty()) (void)platform::RemoveTree(c.server.paths.connectionTemp);
    if (s.holdsClientPlace) {
        c.server.projects.ReleaseClient(s.user, s.client);
        if (s.countsAsProjectSession) c.server.projects.CloseClientSession(s.project, s.user, s.client);
    }
    s.holdsClientPlace = false;
    s.countsAsProjectSession = false;
    s.stage = Stage::Fresh;
    s.project.clear();
    s.user.clear();
    s.client.clear();
    // The old key must not open anything any more.
    s.sessionKey.fill(0);
    s.batchNonces.clear();
    s.backupHold.reset();
}

void StartNewDownload(CommandContext& c) {
    Session& s = c.session;
    s.job.Wait();
    s.download.file.Close();
    if (!s.download.zipPath.empty() && s.download.zipPath.rfind(c.server.paths.Temp(), 0) == 0)
        (void)platform::RemoveFile(s.download.zipPath);
    s.download = DownloadState{};
    s.download.offered = true;
}

void StartNewUpload(Session& s, UploadKind kind) {
    UploadState& u = s.upload;
    if (u.active) {
        u.file.Close();
        (void)platform::RemoveFile(u.receivedPath);
    }
    u = UploadState{};
    u.kind = kind;
}

void OfferDownload(CommandContext& c, const std::string& path, OfferedFile file) {
    Session& s = c.session;
    StartNewDownload(c);
    const DataPaths paths = c.server.paths;
    DownloadState* d = &s.download;
    auto prepare = [paths, path, file, d] {
        if (file == OfferedFile::Packed) {
            CMD5 md5;
            d->zipPath = path;
            d->digest = md5.HashFile(path);
            d->ready = !d->digest.empty();
            return;
        }
        PackedFile packed;
        if (PackForDownload(paths, path, PackInto::MemoryWhenSmall, packed)) {
            d->zipPath = packed.zipPath;
            d->inMemory = packed.zipPath.empty();
            d->zipBytes = std::move(packed.zipBytes);
            d->digest = packed.digest;
            d->ready = true;
        }
    };
    // A small file is packed here, before the next request is read: quicker than a thread, and
    // its first "FileReadyForTX" finds it ready.
    const auto status = platform::StatusOf(path);
    if (status && status->size <= kStoreBeforeAnswerSize) {
        prepare();
        return;
    }
    // The job alone writes *d until it has ended; the connection reads it only afterwards.
    s.job.Start(prepare);
}

}  // namespace quillet::storage
