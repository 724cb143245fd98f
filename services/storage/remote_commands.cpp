// Commands of the server-remote program: its login, its password, configuration files sent to
// the server and the server's logs sent back.

#include "platform/file.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "protocol/request_readers.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "shared/text_forms.h"
#include "shared/zip_util.h"


namespace quillet::storage {
namespace {

constexpr const char* kServerConfigName = "QuilletServer.xml";

// The pending name under which an uploaded server configuration waits for the next start.
std::string PendingConfigPath(const std::string& configPath) { return configPath + ".pending"; }

}  // namespace

void HandleLoginServerRemote(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto texts = body ? protocol::ReadCountedTexts(*body, 0, 0) : std::nullopt;
    const ServerConfig config = c.server.config.Snapshot();
    if (!texts || HashPassword((*texts)[0], c.server.site) != config.remotePasswordHash) {
        c.Log(LogLevel::Warning, "remote login refused");
        c.PauseAfterFailedLogin();
        (void)c.Status(command::kLoginServerRemote, status::kFailed);
        return;
    }
    c.LoginSucceeded();
    c.session.stage = Stage::Remote;
    c.Log(LogLevel::Info, "server remote logged in");
    (void)c.Status(command::kLoginServerRemote, status::kOk);
}

void HandleChangeServerRemotePassword(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto texts = body ? protocol::ReadCountedTexts(*body, 0, 2) : std::nullopt;
    bool changed = false;
    if (texts && (*texts)[2].empty() && !(*texts)[1].empty()) {
        const SiteSettings& site = c.server.site;
        changed = c.server.config.Update([&](ServerConfig& config) {
            if (HashPassword((*texts)[0], site) != config.remotePasswordHash) return false;
            config.remotePasswordHash = HashPassword((*texts)[1], site);
            return true;
        });
    }
    c.Log(changed ? LogLevel::Info : LogLevel::Warning,
          changed ? "remote password changed" : "remote password change refused");
    (void)c.Status(command::kChangeServerRemotePassword, changed ? status::kOk : status::kFailed);
}

void HandlePrepareXmlConfigFile(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto texts = body ? protocol::ReadCountedTexts(*body, 0, 0) : std::nullopt;
    if (!texts || !IsSafeComponent((*texts)[0]) || (*texts)[0][0] == '.') {
        c.Log(LogLevel::Warning, "refused configuration file name");
        (void)c.Status(command::kPrepareXmlConfigFile, status::kFailed);
        return;
    }
    StartNewUpload(c.session, UploadKind::ConfigFile);
    UploadState& u = c.session.upload;
    u.name = (*texts)[0];
    u.folder = "config";
    u.target = u.name == kServerConfigName ? PendingConfigPath(c.server.config.Path())
                                           : c.server.paths.Uploads() + "/" + u.name;
    u.receivedPath = NewTempPath(c.server.paths, ".part");
    if (!u.file.Open(u.receivedPath, platform::FileMode::CreateNew)) {
        u = UploadState{};
        (void)c.Status(command::kPrepareXmlConfigFile, status::kFailed);
        return;
    }
    u.active = true;
    (void)c.Status(command::kPrepareXmlConfigFile, status::kOk);
}

void StoreConfigUpload(const ServerContext& server, const UploadState& upload) {
    const std::string plain = NewTempPath(server.paths, ".xml");
    CZipUtil zip;
    const bool extracted = zip.ExtractFile(upload.receivedPath, "transfer.dat", plain);
    (void)platform::RemoveFile(upload.receivedPath);
    auto refuse = [&](const std::string& why) {
        (void)platform::RemoveFile(plain);
        server.log.Write(LogLevel::Error, "configuration file '" + upload.name + "' refused: " + why);
    };
    if (!extracted) return refuse("cannot unpack");
    if (upload.name == kServerConfigName) {
        const ConfigLoad check = LoadServerConfig(plain, server.site);
        if (!check.config) return refuse(check.error);
    }
    // A configuration holds keys and password hashes: it gets the rights of the one it replaces
    // (an administrator may have opened it to a group), never more than that, never others'.
    const unsigned mode = platform::PermissionsOf(upload.target).value_or(0600) & 0770;
    if (!platform::SetPermissions(plain, mode | 0600)) return refuse("cannot write");
    platform::File f;
    if (!f.Open(plain, platform::FileMode::ReadWrite) || !f.Sync()) return refuse("cannot write");
    f.Close();
    (void)platform::MakeFolderPath(platform::ParentFolder(upload.target));
    if (!platform::RenameReplace(plain, upload.target)) return refuse("cannot write");
    server.log.Write(LogLevel::Info, "configuration file '" + upload.name + "' stored" +
                                         (upload.name == kServerConfigName ? "; it takes effect at the next start" : ""));
}

void HandlePrepareServerLogs(CommandContext& c, const protocol::RequestFrame&) {
    const std::string zipPath = NewTempPath(c.server.paths, ".zip");
    CZipUtil zip;
    bool ok = zip.SetArchive(zipPath);
    for (const auto& file : c.server.log.Files())
        ok = ok && zip.AddFile(file.substr(file.rfind('/') + 1), file);
    if (!ok || !platform::Exists(zipPath)) {
        (void)platform::RemoveFile(zipPath);
        c.Log(LogLevel::Error, "cannot pack the log files");
        (void)c.Status(command::kPrepareServerLogs, status::kFailed);
        return;
    }
    (void)c.Status(command::kPrepareServerLogs, status::kOk);
    OfferDownload(c, zipPath, OfferedFile::Packed);
}

}  // namespace quillet::storage
