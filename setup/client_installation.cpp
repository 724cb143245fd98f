#include "setup/client_installation.h"

#include "platform/environment.h"
#include "platform/file_mode.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "setup/desktop_entry.h"
#include "setup/setup_slots.h"
#include "setup/setup_texts.h"
#include "shared/message_table.h"
#include "shared/root_folder_icon.h"
#include "shared/text_forms.h"
#include "shared/version.h"
#include "shared/xml_file.h"

#include <array>
#include <fstream>
#include <sstream>

namespace quillet::setup {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == platform::kPathSeparator) return folder + name;
    return folder + platform::kPathSeparator + name;
}

// a equals b or lies below it (both absolute and normalised).
bool IsAtOrBelow(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const std::string prefix = b == "/" ? b : b + platform::kPathSeparator;
    return a.rfind(prefix, 0) == 0;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Config" and "Project1" values as the client configuration holds them.
struct ConfigValue {
    const char* section;
    const char* element;
    std::string text;
};

std::array<ConfigValue, 11> ConfigValues(const InstallPlan& p) {
    return {{{"General", "ClientName", p.clientName},
             {"General", "ClientIdentifier", p.clientIdentifier},
             {"General", "GlobalKey", p.globalKey},
             {"General", "ServerListenPort", p.isVm ? p.listenPort : "0"},
             {"General", "ServerAddress", p.isVm ? p.server : "unused"},
             {"General", "ActivateRelayService", p.isVm ? "false" : "true"},
             {"General", "RelayServiceIdentifier", p.isVm ? "unused" : p.server},
             {"Project1", "Projectname", p.project},
             {"Project1", "Rootpath", p.rootFolder},
             {"Project1", "Username", p.user},
             {"Project1", "Userpassword", p.userPassword}}};
}

class Steps {
public:
    Steps(const InstallPlan& plan, InstallLog& log, const MessageTable& messages)
        : p_(plan), log_(log), m_(messages) {}

    void Line(int slot, bool spacer = false) { log_.AppendLog(m_[slot] + "\n" + (spacer ? " \n" : "")); }

    bool MakeFolder(const std::string& path, int failed, int created) {
        (void)platform::MakeFolderPath(path);
        if (!platform::IsFolder(path)) {
            Line(failed);
            return false;
        }
        Line(created);
        return true;
    }

    // The folder icon is a nicety: a missing icon file skips it silently.
    void FolderIcon() {
        const std::string icon = ReadWholeFile(ShippedFile(p_.programFolder, "quillet_folder.svg"));
        if (!icon.empty()) SetRootFolderIcon({p_.rootFolder}, icon);
    }

    bool WriteConfiguration() {
        CXmlFile file;
        if (!file.Load(ShippedFile(p_.programFolder, "QuilletClient_default.xml"))) {
            Line(slot::kFailedCopyDefault);
            return false;
        }
        Line(slot::kDefaultConfigurationCopied);
        bool ok = true;
        for (const ConfigValue& v : ConfigValues(p_)) {
            ok = file.SetExistingValue({"QuilletClient_Config", v.section}, v.element, v.text);
            if (!ok) break;
        }
        // Written whole or not at all: a configuration holding some of the values would make the
        // next try stop at "already configured".
        if (!ok || !platform::WritePrivateFile(ClientConfigurationPath(p_.installFolder), file.ToText())) {
            Line(slot::kFailedUpdateXml);
            return false;
        }
        Line(slot::kXmlConfigurationUpdated, true);
        return true;
    }

    void Links() {
        if (!p_.makeLinks) return;
        const std::string client = Join(p_.programFolder, "QuilletClient");
        if (WriteDesktopEntry(Join(p_.links.desktop, "Quillet.desktop"), LinkEntry("Quillet", FileUrl(p_.rootFolder))))
            Line(slot::kDesktopLinkCreated, true);
        if (p_.mode == InstallMode::Portable) {
            Line(slot::kStartMenuSkipped, true);
            return;
        }
        const DesktopEntry clientEntry =
            ApplicationEntry("Quillet client", "Client application", {client, "--base", p_.installFolder},
                             p_.programFolder);
        if (WriteDesktopEntry(Join(p_.links.applications, "quillet-client.desktop"), clientEntry))
            Line(slot::kStartMenuEntryCreated, true);
        if (WriteDesktopEntry(Join(p_.links.autostart, "quillet-client.desktop"), clientEntry))
            Line(slot::kAutostartAdded, true);
        (void)WriteDesktopEntry(Join(p_.links.applications, "quillet-server-remote.desktop"),
                                ApplicationEntry("Server remote", "Server remote",
                                                 {Join(p_.programFolder, "QuilletServerRemote")}, p_.programFolder));
        (void)WriteDesktopEntry(Join(p_.links.applications, "quillet-hashwright.desktop"),
                                ApplicationEntry("Password generator", "Password generator",
                                                 {Join(p_.programFolder, "Hashwright")}, p_.programFolder));
    }

    void StartClient() {
        if (!p_.startClient) return;
        std::vector<std::string> arguments{Join(p_.programFolder, "QuilletClient"), "--base", p_.installFolder};
        arguments.insert(arguments.end(), p_.clientArguments.begin(), p_.clientArguments.end());
        // Apart from the terminal or desktop that ran the setup, which may close at once; what the
        // client prints goes to a file beside its logs.
        const std::string logs = Join(p_.installFolder, "logs");
        (void)platform::MakeFolderPath(logs);
        if (platform::StartInBackground(arguments, Join(logs, "QuilletClient.out"))) Line(slot::kClientStarted, true);
    }

private:
    const InstallPlan& p_;
    InstallLog& log_;
    const MessageTable& m_;
};

}  // namespace

std::string ShippedFile(const std::string& programFolder, const std::string& name) {
    const std::string beside = Join(Join(programFolder, "config"), name);
    if (platform::Exists(beside)) return beside;
    return Join(Join(programFolder, kShareFolderFromPrograms), name);
}

std::string InstalledClientFolder() { return Join(platform::LocalAppDataFolder(), "QLT_Client"); }

std::string ClientConfigurationPath(const std::string& installFolder) {
    return Join(Join(installFolder, "Config"), "QuilletClient.xml");
}

LinkFolders UserLinkFolders() {
    const std::string home = platform::HomeFolder();
    const auto config = platform::GetEnv("XDG_CONFIG_HOME");
    const std::string configHome = config && !config->empty() && (*config)[0] == '/' ? *config : Join(home, ".config");
    LinkFolders f;
    f.desktop = DesktopFolder(ReadWholeFile(Join(configHome, "user-dirs.dirs")), home);
    f.applications = Join(platform::LocalAppDataFolder(), "applications");
    f.autostart = Join(configHome, "autostart");
    return f;
}

int FillPlanFromPreConfiguration(const ClientPreConfiguration& file, const SiteSettings& site, InstallPlan& plan) {
    const std::string globalKey = DecryptText(file.globalKey, site);
    plan.isVm = file.isVm;
    plan.server = file.isVm ? file.server : file.relayServiceIdentifier;
    plan.listenPort = file.isVm ? file.listenPort : "0";
    plan.project = file.projectName;
    plan.user = file.userName;
    plan.userPassword = file.userPassword;
    if (globalKey.empty() || plan.server.empty() || plan.listenPort.empty() || plan.project.empty() ||
        plan.user.empty() || plan.userPassword.empty())
        return slot::kUnableToReadConfiguration;
    // Stored anew: the client reads the global key in the stored form of this site.
    plan.globalKey = EncryptText(globalKey, site);
    return 0;
}

std::string CheckPlan(const InstallPlan& plan, const MessageTable& messages) {
    if (platform::Exists(ClientConfigurationPath(plan.installFolder))) return messages[slot::kClientAlreadyConfigured];
    const std::string lock = Join(plan.installFolder, "QLTClient");
    if (platform::Exists(lock) && platform::InstanceLock::TryAcquire(lock) == nullptr)
        return TextOf(messages, SetupText::ClientRunning);
    const std::string root = platform::AbsolutePath(plan.rootFolder);
    const std::string install = platform::AbsolutePath(plan.installFolder);
    const std::string home = platform::AbsolutePath(platform::HomeFolder());
    if (plan.rootFolder.empty() || root == "/" || root == home || IsAtOrBelow(root, install))
        return TextOf(messages, SetupText::RootFolderRefused);
    return {};
}

bool RunInstallation(const InstallPlan& plan, InstallLog& log, const MessageTable& messages) {
    Steps steps(plan, log, messages);
    log.AppendLog(messages[slot::kInstallRunning] + "\n\n");
    if (!steps.MakeFolder(plan.installFolder, slot::kFailedCreateInstallFolder, slot::kInstallFolderCreated) ||
        !steps.MakeFolder(Join(plan.installFolder, "Config"), slot::kFailedCreateConfigFolder,
                          slot::kConfigFolderCreated) ||
        !steps.MakeFolder(plan.rootFolder, slot::kFailedCreateRoot, slot::kRootFolderCreated))
        return false;
    steps.FolderIcon();
    if (!steps.WriteConfiguration()) return false;
    steps.Links();
    steps.StartClient();
    steps.Line(slot::kInstallCompleted, true);
    return true;
}

}  // namespace quillet::setup
