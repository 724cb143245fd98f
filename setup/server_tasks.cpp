#include "setup/server_tasks.h"

#include "protocol/web_client.h"
#include "setup/setup_slots.h"
#include "setup/setup_texts.h"
#include "setup/vendor_lookups.h"
#include "shared/message_table.h"
#include "shared/port_text.h"
#include "shared/text_forms.h"

#include <algorithm>
#include <cstdio>

namespace quillet::setup {
namespace {

// A host name or an IPv4 address: letters, digits, "-" and ".", at most 253 characters.
bool IsHost(const std::string& host) {
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

}  // namespace

UpdateOutcome RunServerUpdate(SetupConnection& c, const ClientPreConfiguration& file,
                              const protocol::WebBodyFetch& vendor, const MessageTable& messages,
                              const SiteSettings& site) {
    UpdateOutcome r;
    const std::string globalKey = DecryptText(file.globalKey, site);
    const auto port = ParsePortText(file.listenPort);
    if (globalKey.empty() || !port) {
        r.message = messages[slot::kUnableToReadConfiguration];
        return r;
    }
    if (!c.Connect(file.server, *port)) return r;
    ServerVersion version;
    if (!c.ReadServerVersion(globalKey, version)) {
        c.Close();
        r.message = messages[slot::kFailedToReadVersion];
        return r;
    }
    const std::optional<int> published = FetchPublishedVersion(vendor);
    if (!published) {
        c.Close();
        r.message = TextOf(messages, SetupText::VersionNotReadable);
        return r;
    }
    if (version.Number() < *published) {
        r.succeeded = c.StartServerUpdate(globalKey);
        r.message = messages[r.succeeded ? slot::kStartingUpdate : slot::kFailedToInstallUpdate];
    } else {
        char number[32];
        std::snprintf(number, sizeof number, "%.2f", version.Number() / 100.0);
        r.succeeded = true;
        r.message = messages[slot::kUpToDate] + ".\n" + messages[slot::kCurrentVersion] + ": " + number;
    }
    c.Close();
    return r;
}

std::optional<std::string> UserManagementAddress(const ClientPreConfiguration& f, const SiteSettings& site) {
    const std::string password = DecryptText(f.userPassword, site);
    if (f.server.empty() || f.projectName.empty() || f.relayServiceIdentifier.empty() || f.userName.empty() ||
        password.empty() || !IsHost(f.server) || !ParsePortText(f.wwwPort) || !ParsePortText(f.listenPort))
        return std::nullopt;
    using protocol::QueryValue;
    return "http://" + f.server + ":" + f.wwwPort + "/qlt/user/index.php?id=" + QueryValue(f.relayServiceIdentifier) +
           "&project=" + QueryValue(f.projectName) + "&user=" + QueryValue(f.userName) +
           "&pw=" + QueryValue(HashPassword(password, site)) + "&vm=" + (f.isVm ? "true" : "false") +
           "&webport=" + QueryValue(f.wwwPort) + "&server=" + QueryValue(f.server) + "&port=" + QueryValue(f.listenPort);
}

}  // namespace quillet::setup
