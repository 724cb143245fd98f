#pragma once
// The whole relay setting on 127.0.0.1: a test CA and server certificate made with the openssl
// command line, QuilletWeb (HTTPS) as web service and relay directory, QuilletRelay, and a
// QuilletServer that registers with the relay; clients connect through RelayRoute.

#include "platform/process.h"
#include "protocol/relay_route.h"
#include "services/relay/relay_server.h"
#include "services/web/web_service.h"
#include "tests/storage/server_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace quillet::integration::test {

inline const std::string kIdentifier = "0123456789ABCDEF0123456789ABCDEF";

// size bytes that do not compress, the same for the same seed.
inline std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// Made once for all tests: CA, a server certificate for 127.0.0.1 signed by it, and a second CA
// that signed nothing the service shows.
class TestCertificates {
public:
    static const TestCertificates& Get() {
        static const TestCertificates certificates;
        return certificates;
    }
    std::string caFile, otherCaFile, certFile, keyFile;
    bool ok = false;

private:
    TestCertificates() {
        const std::string d = folder_.Path();
        caFile = d + "/ca.pem";
        otherCaFile = d + "/other-ca.pem";
        certFile = d + "/server.pem";
        keyFile = d + "/server.key";
        std::ofstream(d + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        auto run = [](const std::vector<std::string>& a) { return platform::RunAndWait(a) == 0; };
        ok = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/ca.key", "-out", caFile,
                  "-days", "2", "-subj", "/CN=Quillet Test CA", "-batch"}) &&
             run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/other.key", "-out",
                  otherCaFile, "-days", "2", "-subj", "/CN=Other Test CA", "-batch"}) &&
             run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out", d + "/server.csr",
                  "-subj", "/CN=127.0.0.1", "-batch"}) &&
             run({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", caFile, "-CAkey", d + "/ca.key",
                  "-CAcreateserial", "-out", certFile, "-days", "2", "-extfile", d + "/ext.cnf"});
    }
    quillet::test::TempFolder folder_;
};

class RelayFixture : public storage::test::ServerFixture {
protected:
    RelayFixture() {
        timing.fileReadyLimitMs = 30000;
        timing.downloadDoneLimitMs = 30000;
        timing.downloadDonePollMs = 20;
        timing.replyTimeoutMs = 2000;
    }
    ~RelayFixture() override {
        routes.clear();
        StopServer();
        relay.reset();
        web.reset();
    }

    // Relay, web service (maxUploadMB for the exchange) and storage server, registered at the relay.
    void StartAll(int maxUploadMB = 64, const std::string& relayPort = "") {
        const TestCertificates& certs = TestCertificates::Get();
        ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
        relay::RelayConfig rc;
        rc.port = 0;
        relay = std::make_unique<relay::RelayServer>(rc, site, relayLog);
        std::string error;
        ASSERT_TRUE(relay->Start(error)) << error;

        web::WebConfig wc;
        wc.port = 0;
        wc.certificate = certs.certFile;
        wc.privateKey = certs.keyFile;
        wc.dataFolder = webData.Path();
        wc.maxUploadBytes = static_cast<std::int64_t>(maxUploadMB) * 1024 * 1024;
        wc.appVersion = "6.30";
        wc.hosts = {{"home", "127.0.0.1"}};
        wc.relays = {{kIdentifier, "127.0.0.1", relayPort.empty() ? std::to_string(relay->Port()) : relayPort},
                     {"NOPORT", "127.0.0.1", ""},
                     {"NOTREGISTERED", "127.0.0.1", std::to_string(relay->Port())}};
        wc.emails = {{kIdentifier, "admin@office.example"}};
        wc.discoveryKeyHex = "00112233445566778899aabbccddeeff";
        wc.discovered = {{"192.168.1.20", "50000"}};
        web = std::make_unique<web::WebService>(wc, site.discoveryMask);
        ASSERT_TRUE(web->Start(error)) << error;

        const std::string webBase = "https://127.0.0.1:" + std::to_string(web->Port());
        site.webServiceUrl = webBase;
        site.relayDirectoryUrl = webBase;
        site.caBundle = certs.caFile;
        site.vendorDomain = "quillet.example";

        storage::ServerConfig sc = BaseConfig();
        sc.machineIdentifier = kIdentifier;
        sc.relayAddress = "127.0.0.1";
        sc.relayPort = relay->Port();
        sc.relayConnections = 2;
        StartServer(sc);
        ASSERT_TRUE(WaitForRegistrations(1));
        shared.relayActive.store(true);
    }

    bool WaitForRegistrations(std::size_t count) {
        for (int i = 0; i < 500; ++i) {
            if (relay->WaitingServers(kIdentifier) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    protocol::RelayRoute& Route(const std::string& identifier = kIdentifier) {
        routes.push_back(std::make_unique<protocol::RelayRoute>(site, shared, identifier, "127.0.0.1"));
        return *routes.back();
    }
    // A client connection whose way is the relay, logged in as anna.
    std::unique_ptr<protocol::ServerConnection> RelayedClient(protocol::RelayRoute& route) {
        auto c = Client();
        c->route = &route;
        c->identity.projectName = storage::test::kProject;
        EXPECT_TRUE(Open(*c, "anna", "secret"));
        return c;
    }
    std::vector<std::string> ExchangeFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(webData / "exchange"))
            names.push_back(e.path().filename().string());
        return names;
    }

    quillet::test::TempFolder webData;
    relay::RelayLog relayLog{relay::RelayLog::Output::Quiet};
    std::unique_ptr<relay::RelayServer> relay;
    std::unique_ptr<web::WebService> web;
    std::vector<std::unique_ptr<protocol::RelayRoute>> routes;
};

}  // namespace quillet::integration::test
