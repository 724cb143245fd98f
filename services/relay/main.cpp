// QuilletRelay: introduces clients by their machine identifier and forwards their bytes to the
// storage server of that identifier.

#include "platform/environment.h"
#include "services/common/service_run.h"
#include "services/relay/relay_config.h"
#include "services/relay/relay_log.h"
#include "services/relay/relay_server.h"

#include <memory>
#include <string>

using namespace quillet;
using namespace quillet::relay;

namespace {

std::string UsageText() {
    return "usage: QuilletRelay --config QuilletRelay.xml\n"
           "       QuilletRelay --help | --version\n"
           "\n"
           "Pairs clients with the storage server of the machine identifier they send and forwards\n"
           "their bytes. Prints \"listening PORT\" once it accepts connections; SIGINT or SIGTERM ends it.\n"
           "The registration pins are kept in PinsFile, else in $STATE_DIRECTORY (the unit's\n"
           "/var/lib/quillet-relay), else beside the configuration file.\n";
}

// The folder systemd made writable for the service (StateDirectory=), the first when it names
// several; "" outside systemd.
std::string StateFolder() {
    const std::string named = platform::GetEnv("STATE_DIRECTORY").value_or("");
    return named.substr(0, named.find(':'));
}

class RelayService final : public service::RunningService {
public:
    RelayService(RelayConfig config, const SiteSettings& site) : server_(std::move(config), site, log_) {}

    bool Start(std::string& error) override { return server_.Start(error); }
    std::uint16_t Port() const override { return server_.Port(); }
    void Stop() override { server_.Stop(); }
    void ReportStartFailure(const std::string&, const std::string& error) override { log_.Write(error); }

private:
    RelayLog log_{RelayLog::Output::Stderr};
    RelayServer server_;
};

std::unique_ptr<service::RunningService> MakeRelay(const std::string& path, const SiteSettings& site,
                                                   std::string& error) {
    RelayConfigLoad load = LoadRelayConfig(path, StateFolder());
    if (!load.config) {
        error = load.error;
        return nullptr;
    }
    return std::make_unique<RelayService>(std::move(*load.config), site);
}

}  // namespace

int main(int argc, char** argv) { return service::ServiceMain("QuilletRelay", UsageText(), argc, argv, MakeRelay); }
