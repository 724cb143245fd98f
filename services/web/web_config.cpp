#include "services/web/web_config.h"

#include "shared/file_neu.h"
#include "shared/xml_file.h"

#include <functional>

namespace quillet::web {
namespace {

constexpr const char* kRoot = "QuilletWeb";
constexpr int kMaxEntries = 10000;

bool ParseNumber(const std::string& text, long long high, long long& out) {
    if (text.empty() || text.size() > 12) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out <= high;
}

void ForEachNumbered(const CXmlFile& xml, const std::string& prefix,
                     const std::function<void(const CXmlFile::Path&)>& take) {
    for (int i = 1; i <= kMaxEntries; ++i) {
        const CXmlFile::Path p = {kRoot, prefix + std::to_string(i)};
        if (xml.FindElement(p) == nullptr) return;
        take(p);
    }
}

bool IsHexKey(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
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
    long long n = 0;
    if (!text("ListenAddress").empty()) c.listenAddress = text("ListenAddress");
    if (!text("Port").empty()) {
        if (!ParseNumber(text("Port"), 65535, n)) {
            load.error = "Port must be a number from 0 to 65535";
            return load;
        }
        c.port = static_cast<std::uint16_t>(n);
    }
    c.certificate = text("Certificate");
    c.privateKey = text("PrivateKey");
    if (c.certificate.empty() || c.privateKey.empty()) {
        load.error = "Certificate and PrivateKey are needed";
        return load;
    }
    c.dataFolder = text("DataFolder");
    if (c.dataFolder.empty()) c.dataFolder = CFileNeu::ParentFolder(path);
    if (c.dataFolder.empty()) c.dataFolder = ".";
    if (!text("MaxUploadMB").empty()) {
        if (!ParseNumber(text("MaxUploadMB"), 1LL << 30, n) || n == 0) {
            load.error = "MaxUploadMB must be a positive number";
            return load;
        }
        c.maxUploadBytes = n * 1024 * 1024;
    }
    if (!text("ExchangeMaxAgeMinutes").empty()) {
        if (!ParseNumber(text("ExchangeMaxAgeMinutes"), 10LL * 365 * 24 * 60, n) || n == 0) {
            load.error = "ExchangeMaxAgeMinutes must be a positive number";
            return load;
        }
        c.exchangeMaxAgeMinutes = static_cast<int>(n);
    }
    struct Limit {
        const char* name;
        long long most;
        std::int64_t scale;
        std::function<void(std::int64_t)> set;
    };
    const Limit limits[] = {
        {"ExchangeMaxPackages", 1000000, 1, [&](std::int64_t v) { c.exchangeMaxPackages = static_cast<int>(v); }},
        {"ExchangeMaxMB", 1LL << 30, 1024 * 1024, [&](std::int64_t v) { c.exchangeMaxBytes = v; }},
        {"TimeoutSeconds", 3600, 1, [&](std::int64_t v) { c.timeoutSeconds = static_cast<int>(v); }},
        {"WorkerThreads", 1024, 1, [&](std::int64_t v) { c.workerThreads = static_cast<int>(v); }},
    };
    for (const auto& l : limits) {
        if (text(l.name).empty()) continue;
        if (!ParseNumber(text(l.name), l.most, n) || n == 0) {
            load.error = std::string(l.name) + " must be a positive number";
            return load;
        }
        l.set(n * l.scale);
    }
    if (!text("AppVersion").empty()) c.appVersion = text("AppVersion");
    c.defaultRelay = {"", text("RelayAddress"), text("RelayPort")};
    c.discoveryKeyHex = text("DiscoveryKey");
    if (!c.discoveryKeyHex.empty() && !IsHexKey(c.discoveryKeyHex)) {
        load.error = "DiscoveryKey must be 32 lower-case hexadecimal digits";
        return load;
    }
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
