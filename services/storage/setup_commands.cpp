// Commands of the setup program: answered without a session, each sealed under its own command
// key. The two that reveal secrets are answered only until the first configuration has come.

#include "platform/process.h"
#include "platform/random.h"
#include "protocol/sealing.h"
#include "protocol/setup_messages.h"
#include "services/storage/commands.h"
#include "shared/file_neu.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <array>

namespace quillet::storage {
namespace {

// Seals body under the command key and sends it as the reply's data.
void SealedReply(CommandContext& c, std::uint8_t code, const SetupKeyTemplate& key,
                 const std::string& globalKey, const protocol::Bytes& body) {
    CRijndael cipher;
    cipher.SetKeyText(protocol::SetupCommandKeyText(key, globalKey));
    std::vector<std::uint8_t> scratch(body.size() + 2), sealed(protocol::SealedLength(body.size(), protocol::TrailingZero::None));
    const std::size_t n = protocol::SealBody(cipher, body, protocol::TrailingZero::None, scratch, sealed);
    if (n == 0 || n > 255 || !c.Reply(code, std::span<const std::uint8_t>(sealed.data(), n)))
        (void)c.Status(code, status::kFailed);
}

// The body of a request sealed under the command key; nullopt when it is not whole blocks.
std::optional<std::vector<std::uint8_t>> OpenRequest(const SetupKeyTemplate& key, const std::string& globalKey,
                                                     std::span<const std::uint8_t> sealed) {
    const std::size_t whole = sealed.size() / 16 * 16;
    if (whole == 0) return std::nullopt;
    CRijndael cipher;
    cipher.SetKeyText(protocol::SetupCommandKeyText(key, globalKey));
    std::vector<std::uint8_t> scratch(whole + 1), body(whole - 1);
    if (!protocol::UnsealBody(cipher, sealed.first(whole), whole - 1, scratch, body)) return std::nullopt;
    return body;
}

std::optional<std::array<std::uint8_t, protocol::kDiscoveryKeyUsed>> DiscoveryKey(const std::string& hex) {
    std::array<std::uint8_t, protocol::kDiscoveryKeyUsed> key{};
    if (hex.size() < 2 * key.size()) return std::nullopt;
    auto nibble = [](char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; };
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return key;
}

}  // namespace

void HandleReadGlobalKey(CommandContext& c, const protocol::RequestFrame&) {
    const ServerConfig config = c.server.config.Snapshot();
    auto discovery = DiscoveryKey(config.discoveryKeyHex);
    auto data = discovery && !config.setUp
                    ? protocol::MaskGlobalKey(config.globalKey, *discovery, platform::RandomByte())
                    : std::nullopt;
    if (!data) {
        c.Log(LogLevel::Warning, "ReadGlobalKey refused: the server is already set up");
        (void)c.Status(command::kReadGlobalKey, status::kFailed);
        return;
    }
    (void)c.Reply(command::kReadGlobalKey, *data);
}

void HandleReadRemotePassword(CommandContext& c, const protocol::RequestFrame&) {
    const ServerConfig config = c.server.config.Snapshot();
    auto body = config.setUp ? std::nullopt : protocol::RemotePasswordBody(config.initialRemotePassword);
    if (!body || config.initialRemotePassword.empty()) {
        c.Log(LogLevel::Warning, "ReadRemotePassword refused: the server is already set up");
        (void)c.Status(command::kReadRemotePassword, status::kFailed);
        return;
    }
    SealedReply(c, command::kReadRemotePassword, c.server.site.setupKey54, config.globalKey, *body);
}

void HandleReadServerVersion(CommandContext& c, const protocol::RequestFrame&) {
    const ServerConfig config = c.server.config.Snapshot();
    SealedReply(c, command::kReadServerVersion, c.server.site.setupKey52, config.globalKey,
                protocol::ServerVersionBody(config.versionMajor, config.versionMinor));
}

void HandleReadMachineIdentifier(CommandContext& c, const protocol::RequestFrame&) {
    const ServerConfig config = c.server.config.Snapshot();
    auto body = protocol::MachineIdentifierBody(config.machineIdentifier);
    if (!body) {
        (void)c.Status(command::kReadMachineIdentifier, status::kFailed);
        return;
    }
    SealedReply(c, command::kReadMachineIdentifier, c.server.site.setupKey51, config.globalKey, *body);
}

void HandleReadSetupStatus(CommandContext& c, const protocol::RequestFrame&) {
    const ServerConfig config = c.server.config.Snapshot();
    protocol::SetupStatus status;
    status.alreadySetUp = config.setUp;
    if (!config.projects.empty()) {
        status.texts[0] = config.projects[0].name;
        if (!config.projects[0].users.empty()) status.texts[1] = config.projects[0].users[0].name;
    }
    status.texts[2] = config.adminEmail;
    auto body = protocol::SetupStatusBody(status);
    // Texts that would not fit one reply are left out; the flag is what the setup needs.
    if (!body || body->size() > 230) {
        status.texts = {};
        body = protocol::SetupStatusBody(status);
    }
    SealedReply(c, command::kReadSetupStatus, c.server.site.setupKey45, config.globalKey, *body);
}

void HandleSendFirstConfiguration(CommandContext& c, const protocol::RequestFrame& f) {
    const ServerConfig current = c.server.config.Snapshot();
    if (current.setUp) {
        c.Log(LogLevel::Warning, "first configuration refused: already set up");
        (void)c.Status(command::kSendFirstConfiguration, status::kAlreadySetUp);
        return;
    }
    auto body = OpenRequest(c.server.site.setupKey46, current.globalKey, f.payload);
    auto first = body ? protocol::ReadFirstConfigurationBody(*body) : std::nullopt;
    if (!first || first->globalKey != current.globalKey || !IsValidName(first->project) ||
        !IsValidName(first->user) || first->password.empty()) {
        c.Log(LogLevel::Warning, "first configuration refused: unreadable or invalid");
        (void)c.Status(command::kSendFirstConfiguration, status::kFailed);
        return;
    }
    const SiteSettings& site = c.server.site;
    bool alreadySetUp = false;
    const bool ok = c.server.config.Update([&](ServerConfig& config) {
        if (config.setUp) {
            alreadySetUp = true;
            return false;
        }
        ProjectConfig* project = config.FindProject(first->project);
        if (project == nullptr) {
            config.projects.push_back({first->project, {}});
            project = &config.projects.back();
        }
        UserRecord* user = project->FindUser(first->user);
        if (user == nullptr) {
            project->users.push_back({first->user, {}, {}});
            user = &project->users.back();
        }
        user->passwordHash = HashPassword(first->password, site);
        config.adminEmail = first->email;
        config.setUp = true;
        // The first remote password has now been handed over; from here on only its hash stays.
        config.initialRemotePassword.clear();
        return true;
    });
    if (alreadySetUp) {
        (void)c.Status(command::kSendFirstConfiguration, status::kAlreadySetUp);
        return;
    }
    if (!ok) {
        c.Log(LogLevel::Error, "first configuration could not be stored");
        (void)c.Status(command::kSendFirstConfiguration, status::kFailed);
        return;
    }
    CFileNeu::CreateFolderPath(c.server.paths.ProjectRoot(first->project));
    c.Log(LogLevel::Info, "first configuration received: project '" + first->project + "', user '" + first->user + "'");
    (void)c.Status(command::kSendFirstConfiguration, status::kAcknowledged);
}

void HandleStartServerUpdate(CommandContext& c, const protocol::RequestFrame& f) {
    const ServerConfig config = c.server.config.Snapshot();
    auto body = OpenRequest(c.server.site.setupKey44, config.globalKey, f.payload);
    if (!body || !protocol::IsUpdateOrderBody(*body)) {
        c.Log(LogLevel::Warning, "unreadable StartServerUpdate request");
        (void)c.Status(command::kStartServerUpdate, status::kFailed);
        return;
    }
    if (config.updateCommand.empty() || !platform::StartDetached(config.updateCommand)) {
        c.Log(LogLevel::Warning, config.updateCommand.empty() ? "no update command configured"
                                                              : "update command could not be started");
        (void)c.Status(command::kStartServerUpdate, status::kFailed);
        return;
    }
    c.Log(LogLevel::Info, "update command started");
    (void)c.Status(command::kStartServerUpdate, status::kOk);
}

}  // namespace quillet::storage
