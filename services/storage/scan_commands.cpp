// The server's scan of a project on a client's request, and handing its list to the client.

#include "platform/file_system.h"
#include "services/storage/commands.h"
#include "services/storage/file_store.h"
#include "protocol/frames.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

namespace quillet::storage {
namespace {

// Writes this user's server list into a fresh temporary file; "" on failure. Holds the project's
// rescan mark meanwhile, so that logins to it are told to come back later.
std::string ScanIntoList(const ServerContext& server, const std::string& project, const std::string& userName,
                         const ProjectListCache::Request& request) {
    const ServerConfig config = server.config.Snapshot();
    const ProjectConfig* p = config.FindProject(project);
    const UserRecord* user = p ? p->FindUser(userName) : nullptr;
    if (user == nullptr) return {};
    while (!server.projects.BeginRescan(project)) {
        if (server.stopping) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(server.timing.rescanMarkPollMs));
    }
    const std::string path = NewTempPath(server.paths, ".xml");
    const bool ok =
        server.hashes.WriteList(project, server.paths.ProjectRoot(project), *user, path, request, &server.stopping);
    server.projects.EndRescan(project);
    if (!ok) server.log.Write(LogLevel::Error, "rescan of project '" + project + "' failed");
    return ok ? path : std::string();
}

bool IsListKey(std::span<const std::uint8_t> data) {
    return data.size() == protocol::kDigestTextLength &&
           std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'f'); });
}

// Starts the rescan in the session's job; the list is made as the request asks.
void StartRescan(CommandContext& c, std::uint8_t code, const ProjectListCache::Request& request) {
    Session& s = c.session;
    (void)c.Status(code, status::kOk);
    const ServerContext& server = c.server;
    const std::string project = s.project, user = s.user, old = s.listPath;
    std::string* list = &s.listPath;
    s.job.Start([&server, project, user, old, list, request] {
        if (!old.empty()) (void)platform::RemoveFile(old);
        *list = ScanIntoList(server, project, user, request);
    });
}

}  // namespace

void HandleRescanServer(CommandContext& c, const protocol::RequestFrame&) {
    ProjectListCache::Request request;
    request.rule = ScanRuleOf(c.session);
    StartRescan(c, command::kRescanServer, request);
}

void HandleRescanServerDelta(CommandContext& c, const protocol::RequestFrame& f) {
    // Only for a client that announced folder deltas; its data name the list it holds, or none.
    if (!FeatureInForce(c.session, protocol::feature::kFolderDeltaList) || (!f.payload.empty() && !IsListKey(f.payload))) {
        c.Log(LogLevel::Warning, "folder delta request refused");
        (void)c.Status(command::kRescanServerDelta, status::kFailed);
        return;
    }
    ProjectListCache::Request request;
    request.rule = ScanRuleOf(c.session);
    request.deltas = true;
    request.baseKey.assign(f.payload.begin(), f.payload.end());
    StartRescan(c, command::kRescanServerDelta, request);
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
    if (s.listPath.empty()) {
        ProjectListCache::Request request;
        request.rule = ScanRuleOf(s);
        s.listPath = ScanIntoList(c.server, s.project, s.user, request);
    }
    if (s.listPath.empty()) {
        (void)c.Status(command::kPrepareXmlFile, status::kFailed);
        return;
    }
    (void)c.Status(command::kPrepareXmlFile, status::kOk);
    OfferDownload(c, s.listPath, OfferedFile::ToPack);
}

}  // namespace quillet::storage
