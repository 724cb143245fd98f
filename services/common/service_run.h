#pragma once
// The start-up that QuilletServer, QuilletRelay and QuilletWeb share: the site settings, the
// configuration file named by "--config FILE", the termination signals, and the line
// "listening N" on standard output that tests and scripts read the port from.

#include "services/common/running_service.h"
#include "shared/site_settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::service {

// Builds the service from its configuration file; nullptr with error set when the file is refused.
using MakeService = std::function<std::unique_ptr<RunningService>(const std::string& configPath,
                                                                  const SiteSettings& site, std::string& error)>;

// Exit codes of every service program.
inline constexpr int kExitStopped = 0;      // ended by SIGINT or SIGTERM
inline constexpr int kExitUsage = 1;        // wrong arguments
inline constexpr int kExitRefused = 2;      // site settings or configuration refused
inline constexpr int kExitNotStarted = 3;   // the service could not start

// The whole program for a service that takes only "--config FILE" (and --help, --version): the
// arguments, the site settings, then RunService. usage is what --help prints.
[[nodiscard]] int ServiceMain(const std::string& program, const std::string& usage, int argc, char** argv,
                              const MakeService& make);

// The site settings, or nullopt after telling standard error why they were refused.
[[nodiscard]] std::optional<SiteSettings> LoadSiteOrTell(const std::string& program);

// Builds the service, blocks the signals it waits for, starts it, prints "listening N", reloads it
// on SIGHUP where it can, and stops it after SIGINT or SIGTERM. Returns the program's exit code.
[[nodiscard]] int RunService(const std::string& program, const std::string& configPath, const SiteSettings& site,
                             const MakeService& make);

}  // namespace quillet::service
