// Commands of the session: ping and availability, the session key, login and logout, and the
// small queries a logged-in client makes.

#include "platform/disk_space.h"
#include "platform/file_system.h"
#include "platform/machine_temperature.h"
#include "platform/random.h"
#include "protocol/peer_features.h"
#include "protocol/frames.h"
#include "protocol/request_readers.h"
#include "services/storage/commands.h"
#include "services/storage/server_features.h"
#include "shared/file_neu.h"
#include "shared/md5.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace quillet::storage {
namespace {

void LoginReply(CommandContext& c, std::uint8_t status, const std::string& hash, std::uint8_t serverClass) {
    std::array<std::uint8_t, 35> data{};
    data[0] = protocol::login::kAnswerMarker;
    data[1] = status;
    for (std::size_t i = 0; i < 32; ++i) data[2 + i] = i < hash.size() ? static_cast<std::uint8_t>(hash[i]) : '0';
    data[34] = serverClass;
    (void)c.Reply(command::kLogin, data);
}

}  // namespace

void HandlePing(CommandContext& c, const protocol::RequestFrame&) { (void)c.Status(command::kPing, status::kAcknowledged); }

void HandleServerAvailable(CommandContext& c, const protocol::RequestFrame&) {
    // Busy while this session's last upload is still being unpacked and stored.
    if (c.session.job.Running()) (void)c.Status(command::kServerAvailable, status::kBusy);
    else (void)c.Status(command::kServerAvailable, status::kAcknowledged);
}

void HandleKeepAlive(CommandContext&, const protocol::RequestFrame&) {}

void HandleGetDiscSpace(CommandContext& c, const protocol::RequestFrame&) {
    std::uint8_t percent = 100;
    if (auto space = platform::DiskSpaceOf(c.server.paths.data); space && space->totalBytes > 0)
        percent = static_cast<std::uint8_t>(std::clamp<std::int64_t>(space->freeBytes * 100 / space->totalBytes, 0, 100));
    const std::array<std::uint8_t, 1> data{percent};
    (void)c.Reply(command::kGetDiscSpace, data);
}

void HandleGetSessionKey(CommandContext& c, const protocol::RequestFrame& f) {
    EndSession(c);
    // The hold comes first: a backup that begins after it waits for this session to end, and one
    // that began before it has made its lock, which the look below sees.
    platform::FileLock::Attempt hold =
        platform::FileLock::TryTake(c.server.paths.SessionsLock(), platform::FileLock::Kind::Shared);
    if (!hold.lock && !hold.heldElsewhere)
        c.Log(LogLevel::Warning, "cannot open '" + c.server.paths.SessionsLock() +
                                     "': a backup cannot tell when this session ends");
    if (hold.heldElsewhere || platform::Exists(c.server.paths.BackupLock())) {
        c.Log(LogLevel::Info, "session key refused: backup running");
        const std::array<std::uint8_t, 16> zero{};
        (void)c.Reply(command::kGetSessionKey, zero);
        return;
    }
    const ServerConfig config = c.server.config.Snapshot();
    CRijndael k1;
    auto r2 = protocol::RecoverSessionKeyR2(k1, c.server.site.sessionKeyPrefix, config.globalKey, f.payload);
    if (!r2) {
        c.Log(LogLevel::Warning, "malformed GetSessionKey request");
        (void)c.Status(command::kGetSessionKey, status::kFailed);
        return;
    }
    c.session.clientFeatures = config.peerFeatures
                                   ? protocol::ReadFeatureFiller(f.payload.subspan(3, protocol::kSessionKeyFillerLength))
                                   : std::nullopt;
    platform::FillRandom(c.session.sessionKey.data(), c.session.sessionKey.size());
    const auto y = protocol::AnswerSessionKey(k1, *r2, c.session.sessionKey);
    c.session.cipher.SetKey(c.session.sessionKey.data(), 16, 16);
    c.session.stage = Stage::KeyAgreed;
    c.session.backupHold = std::move(hold.lock);
    (void)c.Reply(command::kGetSessionKey, y);
}

void HandleLogin(CommandContext& c, const protocol::RequestFrame& f) {
    const ServerConfig config = c.server.config.Snapshot();
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadLoginBody(*body) : std::nullopt;
    if (!request) {
        c.Log(LogLevel::Warning, "login refused: unreadable request");
        return LoginReply(c, protocol::login::kFailed, {}, config.serverClass);
    }
    CMD5 md5;
    const ProjectConfig* project = config.FindProject(request->projectName);
    const UserRecord* user = project ? project->FindUser(request->userName) : nullptr;
    if (md5.HashText(request->userName + request->clientName) != request->nameHash || user == nullptr ||
        HashPassword(request->password, c.server.site) != user->passwordHash) {
        c.Log(LogLevel::Warning, "login refused for user '" + request->userName + "', project '" +
                                     request->projectName + "'");
        c.PauseAfterFailedLogin();
        return LoginReply(c, protocol::login::kFailed, {}, config.serverClass);
    }
    c.LoginSucceeded();
    // A rescan of a few seconds is waited out, so that clients starting together do not send
    // each other into the login back-off; a longer one gets the protocol's refusal.
    if (!c.server.projects.WaitForRescan(project->name, std::chrono::milliseconds(config.rescanLoginWaitMs),
                                         c.server.stopping)) {
        c.Log(LogLevel::Info, "login refused, rescan of project '" + project->name + "' running");
        return LoginReply(c, protocol::login::kBusy, {}, config.serverClass);
    }
    if (!c.server.projects.AdmitClient(user->name, request->clientName, config.maxClients)) {
        c.Log(LogLevel::Warning, "login refused, no more clients (" + std::to_string(config.maxClients) + ")");
        return LoginReply(c, protocol::login::kNoMoreClients, {}, config.serverClass);
    }
    const std::string root = c.server.paths.ProjectRoot(project->name);
    (void)platform::MakeFolderPath(root);
    // A further session of a client that is logged in already is a transfer slot's: it never
    // reads the hash, so the last one known does.
    const bool slot = c.server.projects.OpenClientSession(project->name, user->name, request->clientName);
    const auto age = slot ? ProjectListCache::Age::MayBeStale : ProjectListCache::Age::Current;
    auto hash = c.server.hashes.TotalHash(project->name, root, &c.server.stopping, ScanRuleOf(c.session), age);
    if (!hash) {
        c.server.projects.CloseClientSession(project->name, user->name, request->clientName);
        c.server.projects.ReleaseClient(user->name, request->clientName);
        c.Log(LogLevel::Error, "cannot scan project folder '" + root + "'");
        return LoginReply(c, protocol::login::kFailed, {}, config.serverClass);
    }
    c.session.stage = Stage::Client;
    c.session.holdsClientPlace = true;
    c.session.countsAsProjectSession = true;
    c.session.project = project->name;
    c.session.user = user->name;
    c.session.client = request->clientName;
    c.Log(LogLevel::Info, "user '" + user->name + "' (" + request->clientName + ") logged in on project '" +
                              project->name + "'");
    LoginReply(c, protocol::login::kAccepted, *hash, config.serverClass);
}

void HandleLogout(CommandContext& c, const protocol::RequestFrame&) {
    if (c.session.stage == Stage::Client)
        c.Log(LogLevel::Info, "user '" + c.session.user + "' logged out from project '" + c.session.project + "'");
    EndSession(c);
    (void)c.Status(command::kLogout, status::kAcknowledged);
}

void HandleGetExternalIp(CommandContext& c, const protocol::RequestFrame&) {
    std::string text = c.server.config.Snapshot().externalAddress;
    if (c.session.clientFeatures) {
        // Only a client that announced itself learns of anything beyond the plain reply.
        protocol::FeatureAnswer answer;
        answer.features = *c.session.clientFeatures & kServerFeatures;
        if (answer.features & protocol::feature::kServerGeneration) answer.generation = c.server.generation.Announce();
        // Requests that came together are answered one after the other: a small answer held back
        // until the client acknowledges the one before (Nagle's rule against its delayed
        // acknowledgement) would cost up to 40 ms each.
        if (answer.features & protocol::feature::kPipelinedStart) (void)c.link.SendAtOnce();
        (void)c.Reply(command::kGetExternalIp,
                      protocol::WriteExternalIpData(text, answer, c.session.sessionKey, *c.session.clientFeatures));
        return;
    }
    if (text.size() > 255) text.resize(255);
    (void)c.Reply(command::kGetExternalIp, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void HandleGetTemperature(CommandContext& c, const protocol::RequestFrame&) {
    if (auto t = platform::MachineTemperature()) {
        // The reply carries a signed byte.
        const auto degrees = static_cast<std::int8_t>(std::clamp(*t, -128, 127));
        const std::array<std::uint8_t, 1> data{static_cast<std::uint8_t>(degrees)};
        (void)c.Reply(command::kGetTemperature, data);
        return;
    }
    // Not available: a reply without data, padded to the six bytes the client reads, so that it
    // sees a valid frame at once (N = 0 means "no value") instead of waiting for a sixth byte.
    constexpr auto kNoValue = protocol::FixedReply<0>(command::kGetTemperature, {});
    std::array<std::uint8_t, kNoValue.size() + 1> reply{};
    std::copy(kNoValue.begin(), kNoValue.end(), reply.begin());
    (void)c.link.Send(reply);
}

void HandleChangeUserPassword(CommandContext& c, const protocol::RequestFrame& f) {
    auto body = c.Unseal(f.payload);
    auto request = body ? protocol::ReadChangePasswordBody(*body) : std::nullopt;
    const SiteSettings& site = c.server.site;
    bool changed = false;
    if (request && request->userName == c.session.user && request->projectName == c.session.project &&
        !request->newPassword.empty()) {
        changed = c.server.config.Update([&](ServerConfig& config) {
            ProjectConfig* p = config.FindProject(c.session.project);
            UserRecord* u = p ? p->FindUser(c.session.user) : nullptr;
            if (u == nullptr || HashPassword(request->oldPassword, site) != u->passwordHash) return false;
            u->passwordHash = HashPassword(request->newPassword, site);
            return true;
        });
    }
    c.Log(changed ? LogLevel::Info : LogLevel::Warning,
          std::string(changed ? "password changed" : "password change refused") + " for user '" +
              c.session.user + "', project '" + c.session.project + "'");
    (void)c.Status(command::kChangeUserPassword, changed ? status::kOk : status::kFailed);
}

}  // namespace quillet::storage
