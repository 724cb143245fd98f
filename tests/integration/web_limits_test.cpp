// Hostile peers against a real QuilletWeb (HTTPS on 127.0.0.1 with the test CA): overwriting
// someone's package, filling the exchange, idle connections, and weak TLS.

#include "protocol/web_client.h"
#include "protocol/web_paths.h"
#include "relay_fixture.h"
#include "services/web/web_service.h"
#include "shared/site_settings.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace quillet::integration::test {
namespace {

class WebLimitsTest : public ::testing::Test {
protected:
    WebLimitsTest() : site(SiteSettings::BuiltIn()) {}
    ~WebLimitsTest() override { web.reset(); }

    void StartWeb(web::WebConfig wc = {}) {
        const TestCertificates& certs = TestCertificates::Get();
        ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
        wc.port = 0;
        wc.certificate = certs.certFile;
        wc.privateKey = certs.keyFile;
        wc.dataFolder = data.Path();
        web = std::make_unique<web::WebService>(wc, site.discoveryMask);
        std::string error;
        ASSERT_TRUE(web->Start(error)) << error;
        site.webServiceUrl = "https://127.0.0.1:" + std::to_string(web->Port());
        site.caBundle = certs.caFile;
    }
    // Posts content as the package exchangeName of identifier; true when the service took it.
    bool Post(const std::string& identifier, const std::string& exchangeName, const std::string& content) {
        const std::string path = files / (exchangeName + ".zip.enc");
        files.Write(exchangeName + ".zip.enc", content);
        return protocol::WebClient(site).WebPostFile(path, "uploadedfile",
                                                     protocol::ExchangeUploadUrl(site.webServiceUrl, identifier)) ==
               "success";
    }
    std::string Fetch(const std::string& identifier, const std::string& exchangeName) {
        const std::string path = files / "fetched";
        protocol::WebClient(site).WebFetchFile(path, protocol::ExchangeFileUrl(site.webServiceUrl, identifier, exchangeName));
        return quillet::test::TempFolder::Read(path);
    }
    // Whether a TLS handshake with these settings succeeds.
    bool Handshake(long version, const char* ciphers) {
        CURL* h = curl_easy_init();
        const std::string url = site.webServiceUrl + "/helper/getappversion.php";
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, site.caBundle.c_str());
        curl_easy_setopt(h, CURLOPT_SSLVERSION, version);
        if (ciphers != nullptr) curl_easy_setopt(h, CURLOPT_SSL_CIPHER_LIST, ciphers);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 10L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        const CURLcode r = curl_easy_perform(h);
        curl_easy_cleanup(h);
        return r == CURLE_OK;
    }

    SiteSettings site;
    quillet::test::TempFolder data, files;
    std::unique_ptr<web::WebService> web;
};

const std::string kId = "0123456789ABCDEF0123456789ABCDEF";
std::string Name(int i) { return "C0123456789abcdef0123456789abcd" + std::to_string(10 + i); }

TEST_F(WebLimitsTest, APackageIsNeverOverwrittenAndShortNamesAreRefused) {
    StartWeb();
    ASSERT_TRUE(Post(kId, Name(0), "the uploader's package"));
    EXPECT_FALSE(Post(kId, Name(0), "someone else's bytes"));
    EXPECT_EQ(Fetch(kId, Name(0)), "the uploader's package");
    EXPECT_FALSE(Post(kId, "0_12345", "a guessable name"));
}

struct QuotaStep {
    const char* what;
    int name;
    std::size_t size;
    bool taken;
};

TEST_F(WebLimitsTest, EachIdentifierHasAQuotaOfPackagesAndBytes) {
    web::WebConfig wc;
    wc.exchangeMaxPackages = 3;
    wc.exchangeMaxBytes = 100000;
    StartWeb(wc);
    const QuotaStep steps[] = {
        {"first", 0, 40000, true},         {"second", 1, 40000, true},
        {"past the bytes", 2, 40000, false}, {"within the bytes", 3, 10000, true},
        {"past the count", 4, 10, false},
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Post(kId, Name(k.name), std::string(k.size, 'x')), k.taken);
    }
    // Another identifier has its own quota.
    EXPECT_TRUE(Post("FEDCBA9876543210FEDCBA9876543210", Name(4), "x"));
}

// An identifier is one whatever its case: writing it in lower case gets no second quota.
TEST_F(WebLimitsTest, AnIdentifierInAnotherCaseSharesItsQuota) {
    web::WebConfig wc;
    wc.exchangeMaxPackages = 2;
    StartWeb(wc);
    const std::string lower = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(Post(kId, Name(0), "x"));
    EXPECT_TRUE(Post(lower, Name(1), "x"));
    EXPECT_FALSE(Post(lower, Name(2), "x"));
    EXPECT_FALSE(Post(kId, Name(3), "x"));
}

// Identifiers cost nothing to invent: all of them together have a cap of packages and of bytes.
TEST_F(WebLimitsTest, InventedIdentifiersMeetTheCapOfAllPackages) {
    struct Case {
        const char* what;
        int totalPackages;
        std::int64_t totalBytes;
        std::size_t size;
        int taken;  // of five posts, each under an identifier of its own
    } cases[] = {
        {"the count of all", 3, 1000000, 10, 3},
        {"the bytes of all", 100, 25000, 10000, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        web.reset();
        std::filesystem::remove_all(data / "exchange");
        web::WebConfig wc;
        wc.exchangeTotalMaxPackages = k.totalPackages;
        wc.exchangeTotalMaxBytes = k.totalBytes;
        StartWeb(wc);
        int taken = 0;
        for (int i = 0; i < 5; ++i) taken += Post("INVENTED" + std::to_string(i), Name(i), std::string(k.size, 'x')) ? 1 : 0;
        EXPECT_EQ(taken, k.taken);
    }
}

TEST_F(WebLimitsTest, OnlyForwardSecretAeadCiphersAreOfferedOnTls12AndTls13Works) {
    StartWeb();
    constexpr long kTls12Only = long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_TLSv1_2};
    EXPECT_FALSE(Handshake(kTls12Only, "AES128-SHA"));
    EXPECT_FALSE(Handshake(kTls12Only, "AES256-GCM-SHA384"));      // static RSA key exchange
    EXPECT_FALSE(Handshake(kTls12Only, "ECDHE-RSA-AES128-SHA"));   // CBC with SHA-1
    EXPECT_TRUE(Handshake(kTls12Only, "ECDHE-RSA-AES128-GCM-SHA256"));
    EXPECT_TRUE(Handshake(CURL_SSLVERSION_TLSv1_3, nullptr));
    EXPECT_FALSE(Handshake(long{CURL_SSLVERSION_TLSv1_1} | long{CURL_SSLVERSION_MAX_TLSv1_1}, nullptr));
}

TEST_F(WebLimitsTest, IdleConnectionsDoNotHoldBackARealRequest) {
    web::WebConfig wc;
    wc.workerThreads = 4;
    wc.connectionsPerAddress = 1000;  // the worker pool alone: every idle one is let in
    wc.appVersion = "6.30";
    StartWeb(wc);
    std::vector<platform::TcpSocket> idle(300);
    for (auto& s : idle) {
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.StartConnect("127.0.0.1", web->Port()));
        ASSERT_TRUE(s.WaitConnected(2000));
    }
    std::string raw, body;
    EXPECT_TRUE(protocol::WebClient(site).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body));
    EXPECT_EQ(body, "6.30");
}

// One address gets its share of connections and no more: the rest are closed at once, before a
// handshake or a worker is spent on them, and a real request from elsewhere is served beside them.
TEST_F(WebLimitsTest, ConnectionsOfOneAddressBeyondItsShareAreClosedAtOnce) {
    web::WebConfig wc;
    wc.workerThreads = 4;
    wc.connectionsPerAddress = 3;
    wc.timeoutSeconds = 30;  // the held ones stay open for the whole test
    wc.appVersion = "6.30";
    StartWeb(wc);
    constexpr int kFlood = 10;
    std::vector<platform::TcpSocket> flood(kFlood);
    for (auto& s : flood) {
        ASSERT_TRUE(s.Create());
        ASSERT_TRUE(s.BindLocal("127.0.0.2"));
        ASSERT_TRUE(s.StartConnect("127.0.0.1", web->Port()));
        ASSERT_TRUE(s.WaitConnected(2000));
    }
    std::vector<bool> closed(kFlood, false);
    int closedCount = 0;
    char byte = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (closedCount < kFlood - wc.connectionsPerAddress && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < kFlood; ++i) {
            if (closed[i] || !flood[i].WaitReadable(10)) continue;
            closed[i] = flood[i].Receive(&byte, 1).kind != platform::IoResult::Kind::Done;
            closedCount += closed[i] ? 1 : 0;
        }
    }
    EXPECT_EQ(closedCount, kFlood - wc.connectionsPerAddress);
    for (int i = 0; i < kFlood; ++i) {
        if (!closed[i]) {
            EXPECT_FALSE(flood[i].WaitReadable(0)) << "connection " << i << " is held, still waiting for its handshake";
        }
    }
    std::string raw, body;
    EXPECT_TRUE(protocol::WebClient(site).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body));
    EXPECT_EQ(body, "6.30");
    // Two more from the flooding address are closed too while it holds its share.
    for (int i = 0; i < 2; ++i) {
        platform::TcpSocket more;
        ASSERT_TRUE(more.Create());
        ASSERT_TRUE(more.BindLocal("127.0.0.2"));
        ASSERT_TRUE(more.StartConnect("127.0.0.1", web->Port()));
        ASSERT_TRUE(more.WaitConnected(2000));
        ASSERT_TRUE(more.WaitReadable(5000));
        EXPECT_NE(more.Receive(&byte, 1).kind, platform::IoResult::Kind::Done);
    }
}

// A connection whose peer says nothing holds no worker: with every worker's worth of silent
// connections open (each within its address's share), a real request is served at once, not
// when a silent one has timed out.
TEST_F(WebLimitsTest, SilentConnectionsHoldNoWorker) {
    web::WebConfig wc;
    wc.workerThreads = 2;
    wc.connectionsPerAddress = 2;
    wc.timeoutSeconds = 30;
    wc.appVersion = "6.30";
    StartWeb(wc);
    std::vector<platform::TcpSocket> silent(6);
    for (std::size_t i = 0; i < silent.size(); ++i) {
        ASSERT_TRUE(silent[i].Create());
        ASSERT_TRUE(silent[i].BindLocal("127.0.0." + std::to_string(2 + i / 2)));
        ASSERT_TRUE(silent[i].StartConnect("127.0.0.1", web->Port()));
        ASSERT_TRUE(silent[i].WaitConnected(2000));
    }
    // One more from each address is closed at once only once the service has taken both of that
    // address's connections: then all six are its own before the real request comes.
    for (int a = 0; a < 3; ++a) {
        platform::TcpSocket probe;
        ASSERT_TRUE(probe.Create());
        ASSERT_TRUE(probe.BindLocal("127.0.0." + std::to_string(2 + a)));
        ASSERT_TRUE(probe.StartConnect("127.0.0.1", web->Port()));
        ASSERT_TRUE(probe.WaitConnected(2000));
        ASSERT_TRUE(probe.WaitReadable(5000));
        char byte = 0;
        ASSERT_NE(probe.Receive(&byte, 1).kind, platform::IoResult::Kind::Done);
    }
    std::string raw, body;
    EXPECT_TRUE(protocol::WebClient(site).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body));
    EXPECT_EQ(body, "6.30");
    // Served beside them, not after one of them was given up.
    for (std::size_t i = 0; i < silent.size(); ++i) {
        EXPECT_FALSE(silent[i].WaitReadable(0)) << "silent connection " << i << " was closed";
    }
}

}  // namespace
}  // namespace quillet::integration::test
