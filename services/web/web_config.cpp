#include "services/web/web_config.h"

#include "shared/config_values.h"
#include "shared/file_neu.h"
#include "shared/xml_file.h"

#include <functional>

namespace quillet::web {
namespace {

constexpr const char* kRoot = "QuilletWeb";
constexpr int kMaxEntries = 10000;

void ForEachNumbered(const CXmlFile& xml, const std::string& prefix,
                     const std::function<void(const CXmlFile::Path&)>& take) {
    for (int i = 1; i <= kMaxEntries; ++i) {
        const CXmlFile::Path p = {kRoot, prefix + std::to_string(i)};
        if (xml.FindElement(p) == nullptr) return;
        take(p);
    }
}

}  // namespace

WebConfigLoad LoadWebConfig(const std::string& path) {
    WebConfigLoad load;
    CXmlFile xml;
    if (!xml.Load(path) || xml.FindElement({kRoot}) == nullptr) {
        load.error = "not a readable QuilletWeb XML file";
        return load;
    }
    auto text = [&](const std::string& name) { return xml.GetValue({kRoot}, name); };
    WebConfig c;
    if (!text("ListenAddress").empty()) c.listenAddress = text("ListenAddress");
    ConfigValues values(xml, {kRoot});
    long long port = c.port;
    long long maxUploadMB = c.maxUploadBytes / (1024 * 1024);
    if (!values.Number("Port", 0, 65535, port) || !values.Number("MaxUploadMB", 1LL, 1LL << 30, maxUploadMB) ||
        !values.Number("ExchangeMaxAgeMinutes", 1, 10 * 365 * 24 * 60, c.exchangeMaxAgeMinutes) ||
        !values.Hex("DiscoveryKey", 32, c.discoveryKeyHex)) {
        load.error = values.Error();
        return load;
    }
    long long exchangeMaxMB = c.exchangeMaxBytes / (1024 * 1024);
    long long exchangeTotalMaxMB = c.exchangeTotalMaxBytes / (1024 * 1024);
    if (!values.Number("ExchangeMaxPackages", 1, 1000000, c.exchangeMaxPackages) ||
        !values.Number("ExchangeMaxMB", 1LL, 1LL << 30, exchangeMaxMB) ||
        !values.Number("ExchangeTotalMaxPackages", 1, 10000000, c.exchangeTotalMaxPackages) ||
        !values.Number("ExchangeTotalMaxMB", 1LL, 1LL << 30, exchangeTotalMaxMB) ||
        !values.Number("TimeoutSeconds", 1, 3600, c.timeoutSeconds) ||
        !values.Number("WorkerThreads", 1, 1024, c.workerThreads) ||
        !values.Number("ConnectionsPerAddress", 1, 100000, c.connectionsPerAddress)) {
        load.error = values.Error();
        return load;
    }
    c.port = static_cast<std::uint16_t>(port);
    c.maxUploadBytes = maxUploadMB * 1024 * 1024;
    c.exchangeMaxBytes = exchangeMaxMB * 1024 * 1024;
    c.exchangeTotalMaxBytes = exchangeTotalMaxMB * 1024 * 1024;
    c.certificate = text("Certificate");
    c.privateKey = text("PrivateKey");
    if (c.certificate.empty() || c.privateKey.empty()) {
        load.error = "Certificate and PrivateKey are needed";
        return load;
    }
    c.dataFolder = text("DataFolder");
    if (c.dataFolder.empty()) c.dataFolder = CFileNeu::ParentFolder(path);
    if (c.dataFolder.empty()) c.dataFolder = ".";
    if (!text("AppVersion").empty()) c.appVersion = text("AppVersion");
    c.defaultRelay = {"", text("RelayAddress"), text("RelayPort")};
    ForEachNumbered(xml, "Host", [&](const CXmlFile::Path& p) {
        c.hosts.push_back({xml.GetValue(p, "Label"), xml.GetValue(p, "Address")});
    });
    ForEachNumbered(xml, "Relay", [&](const CXmlFile::Path& p) {
        c.relays.push_back({xml.GetValue(p, "Identifier"), xml.GetValue(p, "Address"), xml.GetValue(p, "Port")});
    });
    ForEachNumbered(xml, "Email", [&](const CXmlFile::Path& p) {
        c.emails.push_back({xml.GetValue(p, "Identifier"), xml.GetValue(p, "Address")});
    });
    ForEachNumbered(xml, "Discovered", [&](const CXmlFile::Path& p) {
        c.discovered.push_back({xml.GetValue(p, "Address"), xml.GetValue(p, "Port")});
    });
    load.config = std::move(c);
    return load;
}

}  // namespace quillet::web
