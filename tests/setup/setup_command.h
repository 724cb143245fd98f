#pragma once
// One run of QuilletSetup's command line in this process, with English texts: what it printed
// and its exit code. And a server configuration made fresh, as the setup finds a new server.

#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "services/storage/server_config.h"
#include "setup/command_line.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <sstream>
#include <string>
#include <vector>

namespace quillet::setup::test {

struct SetupOutcome {
    int exitCode = -1;
    std::string out, err;
};

inline SetupOutcome RunSetupCommand(const std::vector<std::string>& arguments, const std::string& input,
                                    const SiteSettings& site, const protocol::Timing& timing,
                                    protocol::WebBodyFetch vendor = {}) {
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    protocol::SharedValues shared;
    std::istringstream in(input);
    std::ostringstream out, err;
    const CommandEnvironment environment{messages, site, timing, shared, std::move(vendor), QUILLET_BIN_DIR};
    const int code = RunCommandLine(arguments, in, out, err, environment);
    return {code, out.str(), err.str()};
}

// Not set up, no projects, the first remote password waiting for the setup.
inline storage::ServerConfig Fresh(storage::ServerConfig c) {
    c.setUp = false;
    c.projects.clear();
    c.initialRemotePassword = "first-remote";
    return c;
}

}  // namespace quillet::setup::test
