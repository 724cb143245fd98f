// Files through the vendor web exchange, for clients that reach this server through the relay:
// downloads offered as encrypted packages on the exchange, and uploads the client has put there
// and announced. The web transfers run as the session's background job.

#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/random.h"
#include "protocol/announce_body.h"
#include "protocol/download.h"
#include "protocol/web_client.h"
#include "protocol/web_exchange.h"
#include "protocol/web_paths.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "services/storage/server_config.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"

#include <cstdio>
#include <limits>
#include <memory>

namespace quillet::storage {
namespace {

std::string Quoted(const protocol::FileRequest& f) { return "'" + f.folder + "\\" + f.name + "'"; }

}  // namespace

void OfferExchangeDownload(CommandContext& c, const std::string& path, const std::array<std::uint8_t, 16>& fileKey) {
    Session& s = c.session;
    StartNewDownload(c);
    const DataPaths paths = c.server.paths;
    const SiteSettings& site = c.server.site;
    ServerLog& log = c.server.log;
    const std::string identifier = c.server.config.Snapshot().machineIdentifier;
    const std::string peer = c.peer;
    DownloadState* d = &s.download;
    // The job alone writes *d until it has ended; the connection reads it only afterwards.
    s.job.Start([paths, &site, &log, identifier, peer, path, fileKey, d] {
        PackedFile packed;
        if (!PackForDownload(paths, path, PackInto::File, packed)) return;  // encrypted file to file
        const std::string name = protocol::NewExchangeName('S');
        const std::string encPath = paths.Temp() + "/" + name + ".zip.enc";
        CRijndael cipher;
        cipher.SetKey(fileKey.data(), 16, 16);
        cipher.EncryptFileToFile(packed.zipPath, encPath);
        (void)platform::RemoveFile(packed.zipPath);
        const protocol::WebClient web(site);
        std::string failure = "the package could not be encrypted";
        const bool posted = platform::Exists(encPath) &&
                            web.WebPostFile(encPath, "uploadedfile",
                                            protocol::ExchangeUploadUrl(site.webServiceUrl, identifier),
                                            &failure) == "success";
        (void)platform::RemoveFile(encPath);
        if (!posted) {
            log.Write(LogLevel::Error, peer + ": upload of a package to the web exchange at " + site.webServiceUrl +
                                           " failed: " + failure);
            return;
        }
        d->digest = packed.digest;
        d->exchangeName = name;
        d->ready = true;
    });
}

void HandleAnnounceTransmitFile(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadAnnounceTransmitBody(*body) : std::nullopt;
    if (!request) {
        c.Log(LogLevel::Warning, "unreadable AnnounceTransmitFile request");
        (void)c.Status(command::kAnnounceTransmitFile, status::kFailed);
        return;
    }
    const std::string root = c.server.paths.ProjectRoot(c.session.project);
    auto target = FileInProject(root, request->file.folder, request->file.name);
    auto relative = FolderToRelative(request->file.folder);
    const std::string& package = request->packageName;
    const std::string exchangeName =
        package.size() > 4 && package.ends_with(".zip") ? package.substr(0, package.size() - 4) : std::string();
    if (!target || !relative || !protocol::IsExchangeName(exchangeName)) {
        c.Log(LogLevel::Warning, "refused announcement of " + Quoted(request->file));
        (void)c.Status(command::kAnnounceTransmitFile, status::kFailed);
        return;
    }
    const ServerConfig config = c.server.config.Snapshot();
    const ProjectConfig* project = config.FindProject(c.session.project);
    const UserRecord* user = project ? project->FindUser(c.session.user) : nullptr;
    if (user == nullptr || !MayWrite(*user, request->file.folder)) {
        c.Log(LogLevel::Warning, "no write access for '" + c.session.user + "' to " + Quoted(request->file));
        (void)c.Status(command::kAnnounceTransmitFile, status::kNoWriteAccess);
        return;
    }
    // The package and the file it unpacks to, held until the fetch has stored or dropped it.
    const auto space = platform::DiskSpaceOf(c.server.paths.data);
    auto hold = std::make_shared<DiskReservations::Hold>();
    if (space && request->size >= 0 && request->size <= std::numeric_limits<std::int64_t>::max() / 4)
        *hold = c.server.reservations.TryHold(space->freeBytes, config.diskReserveBytes,
                                              request->size + protocol::TransferLimit(request->size));
    if (!hold->Holds()) {
        c.Log(LogLevel::Warning, "not enough disk space for " + Quoted(request->file));
        (void)c.Status(command::kAnnounceTransmitFile, status::kNoDiscSpace);
        return;
    }
    Session& s = c.session;
    s.job.Wait();
    s.exchangeUpload = ExchangeUploadState{true, false};
    (void)c.Status(command::kAnnounceTransmitFile, status::kOk);
    const DataPaths paths = c.server.paths;
    const SiteSettings& site = c.server.site;
    ServerLog& log = c.server.log;
    const std::string identifier = config.machineIdentifier;
    const std::string peer = c.peer;
    const std::string projectName = s.project;
    const std::string rel = relative->empty() ? request->file.name : *relative + "/" + request->file.name;
    const protocol::AnnounceRequest r = *request;
    const std::string targetPath = *target;
    ExchangeUploadState* state = &s.exchangeUpload;
    ProjectRegistry& projects = c.server.projects;
    DataGeneration& generation = c.server.generation;
    ProjectChanges& changes = c.server.changes;
    const std::string pc = PcKey(s.user, s.client);
    s.job.Start([paths, &site, &log, &projects, &generation, &changes, pc, hold, identifier, peer, projectName, rel, r,
                 targetPath, exchangeName, state] {
        const protocol::WebClient web(site);
        const std::string encPath = NewTempPath(paths, ".enc");
        std::string failure;
        web.WebFetchFile(encPath, protocol::ExchangeFileUrl(site.webServiceUrl, identifier, exchangeName),
                         protocol::TransferLimit(r.size) + 64, &failure);
        const std::string what = "'" + r.file.folder + "\\" + r.file.name + "' in project '" + projectName + "'";
        if (!platform::Exists(encPath)) {
            log.Write(LogLevel::Error, peer + ": package of " + what + " could not be fetched from the web exchange at " +
                                           site.webServiceUrl + ": " + failure);
            return;
        }
        std::string raw, reply;
        (void)web.WebGetBody(protocol::ExchangeDeleteUrl(site.webServiceUrl, identifier, exchangeName), raw, reply);
        const std::string zipPath = NewTempPath(paths, ".zip");
        CRijndael cipher;
        cipher.SetKey(r.fileKey.data(), 16, 16);
        cipher.DecryptFileToFile(encPath, zipPath);
        (void)platform::RemoveFile(encPath);
        const StoreResult stored = StoreUpload(paths, projectName, rel, targetPath, {zipPath, {}, r.size, r.digest, r.time},
                                                    projects.PlacementLock());
        state->stored = stored == StoreResult::Stored;
        if (state->stored) {
            generation.Advance();
            changes.Changed(projectName, pc);
        }
        if (state->stored) log.Write(LogLevel::Info, peer + ": stored " + what + " from the web exchange");
        else log.Write(LogLevel::Error, peer + ": package of " + what + " discarded");
    });
}

void HandleDownloadFileDone(CommandContext& c, const protocol::RequestFrame&) {
    Session& s = c.session;
    if (!s.exchangeUpload.announced) {
        (void)c.Status(command::kDownloadFileDone, status::kFailed);
        return;
    }
    if (s.job.Running()) {
        (void)c.Status(command::kDownloadFileDone, status::kBusy);  // still fetching or storing
        return;
    }
    const bool stored = s.exchangeUpload.stored;
    s.exchangeUpload = ExchangeUploadState{};
    if (stored) (void)c.Status(command::kDownloadFileDone, status::kDone);
    else (void)c.Status(command::kDownloadFileDone, status::kFailed);
}

}  // namespace quillet::storage
