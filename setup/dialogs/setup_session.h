#pragma once
// What the setup's steps share for one run of the program: its settings and texts, the user's
// prompter, the vendor service, and what one step hands to the next. Lives as long as the
// program; used from the user-interface thread only.

#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "protocol/vendor_web_fetch.h"
#include "setup/client_installation.h"
#include "setup/first_configuration.h"

#include <optional>
#include <string>

namespace quillet {
class MessageTable;
struct SiteSettings;
}

namespace quillet::ui {
class Prompter;
}

namespace quillet::setup {

class InstallJob;

struct SetupSession {
    SetupSession(const MessageTable& messageTable, const SiteSettings& siteSettings, const protocol::Timing& waits,
                 ui::Prompter& userPrompter, protocol::WebBodyFetch vendorFetch, std::string programPath,
                 std::string tempPath, InstallJob& installJob)
        : messages(messageTable), site(siteSettings), timing(waits), prompter(userPrompter),
          vendor(std::move(vendorFetch)), programFolder(std::move(programPath)), tempFolder(std::move(tempPath)),
          install(installJob) {}
    SetupSession(const SetupSession&) = delete;
    SetupSession& operator=(const SetupSession&) = delete;

    const MessageTable& messages;
    const SiteSettings& site;
    const protocol::Timing& timing;
    ui::Prompter& prompter;
    protocol::WebBodyFetch vendor;
    std::string programFolder;  // QuilletClient and config/ lie here
    std::string tempFolder;     // private, for the QR picture; removed when the program ends
    InstallJob& install;

    // Ends every network wait early when the program closes.
    protocol::SharedValues shared;

    // Read by each main dialog when it opens.
    InstallMode mode = InstallMode::Installed;
    std::string clientIdentifier;

    // Handed from step to step.
    std::optional<FoundServer> server;  // set by the VM path; the discovery step finds a Pi itself
    ServerSecrets secrets;
    InstallPlan plan;
};

}  // namespace quillet::setup
