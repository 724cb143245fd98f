#include "client/sync/sync_session.h"

#include "client/sync/core_slots.h"
#include "client/sync/sync_folders.h"
#include "platform/file_system.h"
#include "protocol/download.h"
#include "protocol/poll_back_off.h"
#include "protocol/server_connection.h"
#include "protocol/server_file_commands.h"
#include "protocol/server_scan.h"
#include "protocol/session.h"
#include "protocol/text_format.h"
#include "protocol/transfer_paths.h"
#include "shared/md5.h"
#include "shared/message_table.h"

#include <chrono>

namespace quillet::sync {
namespace {

using protocol::FormatText;
using protocol::LogLevel;

constexpr const char* kServerListName = "ServerXML";

protocol::ProjectLink LinkOf(SyncContext& c) {
    return protocol::ProjectLink{&c.project, &c.project.active, &c.project.socketHandOver};
}

bool ShuttingDown(const SyncContext& c) { return c.shutdown.IsSet(); }

// Step 5: the server's temperature and disc space, reported once per drop below each level.
void CheckServerState(SyncContext& c, ClientState& state) {
    state.shared.temperature.store(protocol::GetTemperature(c.connection));
    const int percent = protocol::GetDiscSpace(c.connection);
    struct Level {
        int threshold;
        std::atomic<bool>& reported;
        int slot;
        LogLevel level;
    };
    const Level levels[2] = {
        {c.settings.discSpaceWarningLevel, state.discSpaceLowReported, core_slot::kDiscSpaceLow, LogLevel::Warning},
        {c.settings.discSpaceErrorLevel, state.discSpaceCriticalReported, core_slot::kDiscSpaceCritical, LogLevel::Error},
    };
    for (const Level& l : levels) {
        if (percent >= l.threshold) {
            l.reported.store(false);
            continue;
        }
        if (l.reported.exchange(true)) continue;
        std::string text = c.messages[l.slot] + ": " + std::to_string(percent) + " %";
        c.sink.PostLogLine(protocol::LogRecord{text, l.level});
        c.sink.PostBalloonError(std::move(text));
    }
}

// A server that has gone will never finish its rescan: do not poll it for an hour.
bool ConnectionLost(const protocol::ServerConnection& connection) {
    return !connection.connected.load() || !connection.socket || connection.socket->PeerHasClosed();
}

bool WaitForServerRescan(SyncContext& c, const CoreTiming& timing) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.rescanDoneLimitMs);
    protocol::PollBackOff backOff(timing.rescanDoneFirstPollMs, timing.rescanDonePollMs);
    for (;;) {
        if (protocol::RescanServerDone(c.connection)) return true;
        if (ShuttingDown(c) || ConnectionLost(c.connection) || std::chrono::steady_clock::now() >= deadline)
            return false;
        if (c.shutdown.WaitFor(backOff.Next())) return false;
    }
}

}  // namespace

SyncListPaths ListPathsOf(const std::string& baseFolder, const ProjectRecord& project) {
    const std::string config = baseFolder + platform::kPathSeparator + "Config" + platform::kPathSeparator;
    const std::string suffix = std::to_string(project.projectNumber) + "_" + project.projectName + ".xml";
    SyncListPaths paths;
    paths.localScan = config + "Scanresult_" + suffix;
    paths.serverList = config + "Server_" + suffix;
    paths.previousLocalScan = paths.localScan + ".old";
    paths.previousServerList = paths.serverList + ".old";
    return paths;
}

bool RotateList(const std::string& path, const std::string& oldPath) {
    if (!platform::Exists(path)) return true;
    // A copy that breaks off half way must not stand as the previous state.
    const std::string part = oldPath + ".part";
    (void)platform::RemoveFile(part);
    if (!platform::CopyFile(path, part, false)) {
        (void)platform::RemoveFile(part);
        return false;
    }
    return platform::RenameReplace(part, oldPath);
}

bool RefreshServerList(SyncContext& c, const SessionEnvironment& environment) {
    if (!protocol::RescanServer(c.connection)) return false;
    if (!WaitForServerRescan(c, environment.timing)) return false;
    if (!protocol::PrepareXMLFile(c.connection)) return false;
    if (!protocol::ReceiveToTemp(c.connection, kServerListName, protocol::kUnlistedSize,
                                 protocol::MakeUniqueName(0), true, 0))
        return false;
    const std::string received =
        protocol::TransferFilePath(environment.state.baseFolder, c.project.projectName, kServerListName, 0);
    // The list decides deletions: a damaged one must never be used.
    CMD5 md5;
    const std::string digest = md5.HashFile(received);
    if (digest.empty() || digest != c.connection.fileReadyDigest) {
        (void)platform::RemoveFile(received);
        return false;
    }
    (void)platform::RemoveFile(c.paths.serverList);
    return platform::RenameReplace(received, c.paths.serverList);
}

bool RunSyncSession(SyncContext& c, SessionEnvironment& environment) {
    ClientState& state = environment.state;
    // Step 1.
    c.counters = SyncCounters{};
    c.project.moreToDo.store(false);

    // Steps 2 and 3.
    std::string serverHash;
    const protocol::SessionTexts texts{c.project.projectName, c.project.elementName, c.project.userName,
                                       c.project.UserPassword(), c.project.clientName};
    if (!protocol::OpenSession(c.connection, texts, LinkOf(c), false, serverHash)) return false;

    bool succeeded = false;
    bool limitReached = false;
    if (!environment.localTotalHash.empty() && serverHash == environment.localTotalHash) {
        // Step 4: both sides are in step.
        succeeded = true;
    } else {
        CheckServerState(c, state);                 // step 5
        if (RefreshServerList(c, environment)) {    // step 6
            const SyncFoldersResult result = SyncFolders(c);  // step 7
            limitReached = result.moreToDo || c.counters.transfers >= kTransferLimit;
            if (result.succeeded && !result.mustStop && !ShuttingDown(c)) {
                // Step 8.
                const ScanOutcome rescan = ScanProject(c, environment.scanState, environment.stop);
                succeeded = rescan.Written() && RefreshServerList(c, environment);
            }
        }
    }

    // Step 9: sent in every session that logged in, even one that failed.
    if (c.project.IsPasswordChangePending() && !ShuttingDown(c)) {
        if (protocol::ChangeUserPassword(c.connection, c.project.OldPassword(), c.project.NewPassword(),
                                         c.project.userName, c.project.projectName, LinkOf(c)))
            c.project.ClearPasswordChangePending();
    }
    // Step 10.
    if (!ShuttingDown(c)) protocol::Logout(c.connection, LinkOf(c), false);

    // Steps 11 and 12.
    if (succeeded && !ShuttingDown(c) && !limitReached) {
        (void)RotateList(c.paths.localScan, c.paths.previousLocalScan);
        (void)RotateList(c.paths.serverList, c.paths.previousServerList);
    }
    if (limitReached && !ShuttingDown(c)) c.project.moreToDo.store(true);
    return succeeded;
}

}  // namespace quillet::sync
