// QuilletWeb: the vendor web service (address lookup, relay directory, published version,
// discovery list, administrator e-mail, web exchange) over HTTPS.

#include "services/common/service_run.h"
#include "services/web/web_config.h"
#include "services/web/web_service.h"

#include <memory>
#include <string>

using namespace quillet;
using namespace quillet::web;

namespace {

std::string UsageText() {
    return "usage: QuilletWeb --config QuilletWeb.xml\n"
           "       QuilletWeb --help | --version\n"
           "\n"
           "The vendor web service over HTTPS: address lookup, relay directory, published version,\n"
           "discovery list and the web exchange. Prints \"listening PORT\" once it accepts\n"
           "connections; SIGINT or SIGTERM ends it.\n";
}

class WebProgram final : public service::RunningService {
public:
    WebProgram(WebConfig config, const SiteSettings& site) : service_(std::move(config), site.discoveryMask) {}

    bool Start(std::string& error) override { return service_.Start(error); }
    std::uint16_t Port() const override { return service_.Port(); }
    void Stop() override { service_.Stop(); }

private:
    WebService service_;
};

std::unique_ptr<service::RunningService> MakeWeb(const std::string& path, const SiteSettings& site,
                                                 std::string& error) {
    WebConfigLoad load = LoadWebConfig(path);
    if (!load.config) {
        error = load.error;
        return nullptr;
    }
    return std::make_unique<WebProgram>(std::move(*load.config), site);
}

}  // namespace

int main(int argc, char** argv) { return service::ServiceMain("QuilletWeb", UsageText(), argc, argv, MakeWeb); }
