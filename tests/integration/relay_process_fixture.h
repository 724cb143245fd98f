#pragma once
// The relay setting with every part as its own program on 127.0.0.1: QuilletWeb (HTTPS with the
// test CA of relay_fixture.h) as web service and relay directory, QuilletRelay, QuilletServer and
// headless clients, all reading one test site file through QUILLET_SITE. The clients' server
// address leads nowhere, so a sync that works has gone through the relay (or the lookup).

#include "tests/integration/relay_fixture.h"
#include "tests/integration/sync_fixture.h"


namespace quillet::integration {

class RelayProcessFixture : public SyncFixture {
protected:
    RelayProcessFixture() {
        // Loopback, but no server listens there: a direct connect is refused at once.
        serverAddress = "127.0.0.3";
    }
    ~RelayProcessFixture() override {
        StopServer();
        Stop(relay);
        Stop(web);
    }

    storage::ServerConfig ServerSettings() override {
        storage::ServerConfig c = SyncFixture::ServerSettings();
        c.machineIdentifier = integration::test::kIdentifier;
        c.serverClass = serverClass;
        if (registerAtRelay) {
            c.relayAddress = "127.0.0.1";
            c.relayPort = relayPort;
            c.relayConnections = 2;
        }
        return c;
    }

    static void Stop(std::unique_ptr<platform::ChildProcess>& child) {
        if (!child) return;
        child->Send(platform::ChildSignal::Terminate);
        (void)child->Wait(20000);
        child.reset();
    }

    // The site file every program reads: the installation's values with the vendor hosts on the
    // local QuilletWeb and its test CA.
    void WriteSite() {
        const integration::test::TestCertificates& certs = integration::test::TestCertificates::Get();
        ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
        std::string xml = quillet::test::TempFolder::Read(std::string(QUILLET_BIN_DIR) + "/config/QuilletSite.xml");
        const std::string base = "https://127.0.0.1:" + std::to_string(webPort);
        auto set = [&xml](const std::string& name, const std::string& value) {
            const std::regex element("<" + name + ">[^<]*</" + name + ">");
            const std::string replacement = "<" + name + ">" + value + "</" + name + ">";
            xml = std::regex_search(xml, element) ? std::regex_replace(xml, element, replacement)
                                                  : std::regex_replace(xml, std::regex("</QuilletSite>"),
                                                                       replacement + "\n</QuilletSite>");
        };
        set("WebServiceUrl", base);
        set("RelayDirectoryUrl", base);
        set("VendorDomain", "quillet.example");
        set("CaBundle", certs.caFile);
        const std::string path = work / "QuilletSite.xml";
        std::ofstream(path, std::ios::binary) << xml;
        environment = {"QUILLET_SITE=" + path};
    }

    // QuilletWeb: the host "home" for the dynamic lookup, and the relay for kIdentifier and for
    // kUnknownIdentifier (whose server the relay does not know).
    void StartWeb() {
        const integration::test::TestCertificates& certs = integration::test::TestCertificates::Get();
        fs::create_directories(work / "web");
        const std::string relayAddress = "127.0.0.1";
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletWeb>\n";
        xml += Element("ListenAddress", "127.0.0.1") + Element("Port", std::to_string(webPort)) +
               Element("Certificate", certs.certFile) + Element("PrivateKey", certs.keyFile) +
               Element("DataFolder", work / "web") + Element("MaxUploadMB", "64");
        if (!appVersion.empty()) xml += Element("AppVersion", appVersion);
        if (!discoveryKeyHex.empty()) xml += Element("DiscoveryKey", discoveryKeyHex);
        xml += "    <Host1>\n" + Element("Label", "home") + Element("Address", "127.0.0.1") + "    </Host1>\n";
        const std::string identifiers[] = {webIdentifier, kUnknownIdentifier};
        for (int i = 0; i < 2; ++i)
            xml += "    <Relay" + std::to_string(i + 1) + ">\n" + Element("Identifier", identifiers[i]) +
                   Element("Address", relayAddress) + Element("Port", std::to_string(relayPort)) + "    </Relay" +
                   std::to_string(i + 1) + ">\n";
        xml += "</QuilletWeb>\n";
        const std::string config = work / "web/QuilletWeb.xml";
        std::ofstream(config, std::ios::binary) << xml;
        web = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletWeb", "--config", config},
                                            work / "web.out", environment);
        ASSERT_TRUE(web);
        webPort = WaitForListening(web, work / "web.out");
        ASSERT_NE(webPort, 0) << Output("web.out");
        // The vendor hosts of the site are the web service that now listens.
        ASSERT_NO_FATAL_FAILURE(WriteSite());
    }

    // QuilletRelay, on any free port the first time and on the same port when it restarts;
    // staticServer adds the storage server to its static table.
    void StartRelay(bool staticServer = false) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuilletRelay>\n";
        xml += Element("ListenAddress", "127.0.0.1") + Element("ListenPort", std::to_string(relayPort));
        if (staticServer)
            xml += "    <Server1>\n" + Element("Identifier", integration::test::kIdentifier) +
                   Element("Address", "127.0.0.1") + Element("Port", std::to_string(port)) + "    </Server1>\n";
        xml += "</QuilletRelay>\n";
        const std::string config = work / "QuilletRelay.xml";
        std::ofstream(config, std::ios::binary) << xml;
        relayOutput = "relay" + std::to_string(++relayStarts) + ".out";
        relay = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/QuilletRelay", "--config", config},
                                              work / relayOutput, environment);
        ASSERT_TRUE(relay);
        const std::uint16_t listening = WaitForListening(relay, work / relayOutput);
        ASSERT_NE(listening, 0) << Output(relayOutput);
        ASSERT_TRUE(relayPort == 0 || relayPort == listening) << "restarted on " << listening;
        relayPort = listening;
    }

    // Site, web service, relay and storage server; the server's registration is awaited.
    void StartAll(bool staticServer = false) {
        // Each service starts on port 0 once the ports it names are known: the web service names
        // the relay's, the relay's static table the server's. The site's vendor hosts are
        // written again once the web service listens.
        ASSERT_NO_FATAL_FAILURE(WriteSite());
        if (staticServer) {
            // This server does not register and takes no exchange, so it needs neither the
            // relay's port nor the web service's address.
            ASSERT_FALSE(registerAtRelay);
            ASSERT_EQ(serverClass, 0);
            ASSERT_NO_FATAL_FAILURE(StartServer());
            ASSERT_NO_FATAL_FAILURE(StartRelay(staticServer));
            ASSERT_NO_FATAL_FAILURE(StartWeb());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(StartRelay(staticServer));
        ASSERT_NO_FATAL_FAILURE(StartWeb());
        ASSERT_NO_FATAL_FAILURE(StartServer());
        if (registerAtRelay) {
            ASSERT_TRUE(WaitForRegistration()) << Output(relayOutput) << Output("server.out");
        }
    }

    [[nodiscard]] bool WaitForRegistration() {
        return WaitForOutput(relay, work / relayOutput, "server of " + integration::test::kIdentifier + " registered");
    }

    // Both clients with the relay service on, under identifier.
    void UseRelay(const std::string& identifier = integration::test::kIdentifier) {
        generalExtra = {{"ActivateRelayService", "true"}, {"RelayServiceIdentifier", identifier}};
    }

    std::string Output(const std::string& name) const {
        return name + ":\n" + quillet::test::TempFolder::Read(work / name) + "\n";
    }
    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
        return n;
    }

    static inline const std::string kUnknownIdentifier = "FEDCBA9876543210FEDCBA9876543210";

    // The identifier under which the web service names the relay, as its administrator typed it.
    std::string webIdentifier = integration::test::kIdentifier;
    std::uint16_t relayPort = 0;  // known once each has started
    std::uint16_t webPort = 0;
    std::uint8_t serverClass = 0;  // parallel transfers unless a test wants the exchange
    bool registerAtRelay = true;
    std::string appVersion;  // the client version QuilletWeb publishes; empty: its default
    std::string discoveryKeyHex;  // the web service's discovery list key; none when empty
    int relayStarts = 0;
    std::string relayOutput;
    std::unique_ptr<platform::ChildProcess> web;
    std::unique_ptr<platform::ChildProcess> relay;
};

}  // namespace quillet::integration
