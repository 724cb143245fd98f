// The server's scan of a project on a client's request, and handing its list to the client.

#include "platform/file_system.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "services/storage/server_list.h"

#include <chrono>
#include <thread>

namespace quillet::storage {
namespace {

// Writes this user's server list into a fresh temporary file; "" on failure. Holds the project's
// rescan mark meanwhile, so that logins to it are told to come back later.
std::string ScanIntoList(const ServerContext& server, const std::string& project, const std::string& userName) {
    const ServerConfig config = server.config.Snapshot();
    const ProjectConfig* p = config.FindProject(project);
    const UserRecord* user = p ? p->FindUser(userName) : nullptr;
    if (user == nullptr) return {};
    while (!server.projects.BeginRescan(project)) {
        if (server.stopping) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string path = NewTempPath(server.paths, ".xml");
    const bool ok = WriteServerList(server.paths.ProjectRoot(project), project, *user, path, &server.stopping);
    server.projects.EndRescan(project);
    if (!ok) server.log.Write(LogLevel::Error, "rescan of project '" + project + "' failed");
    return ok ? path : std::string();
}

}  // namespace

void HandleRescanServer(CommandContext& c, const protocol::RequestFrame&) {
    Session& s = c.session;
    (void)c.Status(command::kRescanServer, status::kOk);
    const ServerContext& server = c.server;
    const std::string project = s.project, user = s.user, old = s.listPath;
    std::string* list = &s.listPath;
    s.job.Start([&server, project, user, old, list] {
        if (!old.empty()) (void)platform::RemoveFile(old);
        *list = ScanIntoList(server, project, user);
    });
}

void HandleRescanServerDone(CommandContext& c, const protocol::RequestFrame&) {
    if (c.session.job.Running()) (void)c.Status(command::kRescanServerDone, status::kBusy);
    else if (!c.session.listPath.empty()) (void)c.Status(command::kRescanServerDone, status::kDone);
    else (void)c.Status(command::kRescanServerDone, status::kFailed);
}

void HandlePrepareXmlFile(CommandContext& c, const protocol::RequestFrame&) {
    Session& s = c.session;
    s.job.Wait();
    // A list that no rescan has made yet is made now.
    if (s.listPath.empty()) s.listPath = ScanIntoList(c.server, s.project, s.user);
    if (s.listPath.empty()) {
        (void)c.Status(command::kPrepareXmlFile, status::kFailed);
        return;
    }
    (void)c.Status(command::kPrepareXmlFile, status::kOk);
    OfferDownload(c, s.listPath, OfferedFile::ToPack);
}

}  // namespace quillet::storage
