#pragma once
// The client installation: from a client pre-configuration file to a client base folder with
// its configuration, a root folder with the folder icon, optionally the desktop and menu
// entries, and the started client. Never deletes anything that was there: an existing
// installation keeps its logs and lists, and only what is missing is created.
//
// The steps run on whichever thread calls RunInstallation; they touch no window and report
// through an InstallLog, line by line.

#include "shared/client_pre_configuration.h"

#include <string>
#include <vector>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::setup {

enum class InstallMode {
    Installed,  // a per-user client: base folder below the local application data, menu entries
    Portable,   // the client beside the programs (or in a folder of its own), no menu entries
};

// Where the entries of an installed client go (freedesktop folders).
struct LinkFolders {
    std::string desktop;       // the XDG desktop folder
    std::string applications;  // ~/.local/share/applications
    std::string autostart;     // ~/.config/autostart
};

// The installation record: everything the steps need, filled before they start.
struct InstallPlan {
    InstallMode mode = InstallMode::Installed;
    std::string installFolder;  // the client's base folder: Config/QuilletClient.xml below it
    std::string programFolder;  // QuilletClient, QuilletServerRemote, Hashwright, config/ beside them
    std::string clientName;        // for people: the host name
    std::string clientIdentifier;  // for the server's count of PCs: 64 hexadecimal characters
    std::string globalKey;      // stored form
    bool isVm = false;
    std::string server;         // VM: the address; Pi: the machine identifier
    std::string listenPort;     // VM: the port; Pi: "0"
    std::string project, user;
    std::string userPassword;   // stored form, as the pre-configuration file holds it
    std::string rootFolder;
    bool makeLinks = true;      // the desktop form; the command line makes none
    std::vector<std::string> clientArguments;  // what follows "--base DIR" when the client starts
    bool startClient = true;
    LinkFolders links;
};

// Receives the log lines of the steps, each ending with a line feed.
class InstallLog {
public:
    virtual ~InstallLog() = default;
    virtual void AppendLog(const std::string& text) = 0;
};

// A file shipped with the programs: config/ beside them (the build and portable layout), else
// the shared data folder of an installed package.
[[nodiscard]] std::string ShippedFile(const std::string& programFolder, const std::string& name);
// The base folder of a per-user installation: "<local application data>/QLT_Client".
[[nodiscard]] std::string InstalledClientFolder();
// The client configuration file of a base folder.
[[nodiscard]] std::string ClientConfigurationPath(const std::string& installFolder);
// This user's desktop, menu and autostart folders, where XDG user dirs and the XDG base directories put them.
[[nodiscard]] LinkFolders UserLinkFolders();

// The values a plan takes from a pre-configuration file; 0 when they are complete, else the slot
// of the message (294: unreadable or incomplete).
[[nodiscard]] int FillPlanFromPreConfiguration(const ClientPreConfiguration& file, const SiteSettings& site,
                                               InstallPlan& plan);

// "" when the plan may run; else the text to show: an existing configuration at the target
// (slot 213), a client of the target installation still running, a root folder that is "/", the
// home folder itself, or the installation folder or a folder inside it.
[[nodiscard]] std::string CheckPlan(const InstallPlan& plan, const MessageTable& messages);

// Runs every step in order, logging each; true when the client configuration was written (the
// links and the client start are logged only when they succeed, and do not decide). The
// configuration is written whole or not at all, so that a failed run never leaves one that
// makes the next try stop at "already configured".
bool RunInstallation(const InstallPlan& plan, InstallLog& log, const MessageTable& messages);

}  // namespace quillet::setup
