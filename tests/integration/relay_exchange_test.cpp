#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol/machine_identifier.h"
#include "protocol/ping.h"
#include "protocol/upload.h"
#include "protocol/web_client.h"
#include "protocol/web_exchange.h"
#include "shared/rijndael.h"
#include "tests/integration/relay_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::integration::test {
namespace {

using protocol::UploadResult;

constexpr std::int64_t kTime = 133000000000000000LL;  // a Windows file time in 2022

class RelayExchangeTest : public RelayFixture {};

TEST_F(RelayExchangeTest, SessionThroughTheRelayMovesFilesBothWays) {
    StartAll();
    auto& route = Route();
    auto c = RelayedClient(route);
    ASSERT_TRUE(c->session.loggedIn.load());
    EXPECT_EQ(route.RelayPort(), relay->Port());

    const std::string up = RandomText(100000, 1);
    WriteFile(clientRoot / "up.bin", up);
    EXPECT_EQ(
        protocol::UploadFile(
            *c,
            {.folder = "RootFolder", .name = "up.bin", .time = kTime, .size = static_cast<std::int64_t>(up.size())}),
        UploadResult::Succeeded);
    EXPECT_TRUE(ReadFile(ServerRoot() + "/up.bin") == up) << "content differs";

    const std::string down = RandomText(70000, 2);
    WriteFile(ServerRoot() + "/Docs/down.bin", down);
    std::filesystem::create_directories(clientRoot / "Docs");  // the sync engine makes new folders first
    EXPECT_TRUE(protocol::DownloadFile(
        *c, {.folder = "Docs", .name = "down.bin", .size = static_cast<std::int64_t>(down.size()), .time = kTime}));
    EXPECT_TRUE(ReadFile(clientRoot / "Docs/down.bin") == down) << "content differs";
}

TEST_F(RelayExchangeTest, FilesTravelThroughTheWebExchangeAndLeaveNoPackageBehind) {
    StartAll();
    auto& route = Route();
    auto c = RelayedClient(route);
    ASSERT_TRUE(c->session.loggedIn.load());

    const std::string up = RandomText(300000, 3);
    WriteFile(clientRoot / "Big/up.bin", up);
    EXPECT_EQ(route.UploadViaExchange(*c, "Big", "up.bin", kTime, static_cast<std::int64_t>(up.size())),
              UploadResult::Succeeded);
    EXPECT_TRUE(ReadFile(ServerRoot() + "/Big/up.bin") == up) << "content differs";

    const std::string down = RandomText(250000, 4);
    WriteFile(ServerRoot() + "/down.bin", down);
    EXPECT_TRUE(protocol::DownloadFile(*c, {.folder = "RootFolder",
                                            .name = "down.bin",
                                            .size = static_cast<std::int64_t>(down.size()),
                                            .time = kTime,
                                            .way = protocol::DownloadWay::WebExchange}));
    EXPECT_TRUE(ReadFile(clientRoot / "down.bin") == down) << "content differs";
    EXPECT_TRUE(ExchangeFiles().empty());
    EXPECT_TRUE(c->session.loggedIn.load());
}

TEST_F(RelayExchangeTest, FailedWebUploadSendsNoAnnouncement) {
    StartAll(1);  // the exchange takes at most 1 MiB
    auto& route = Route();
    auto c = RelayedClient(route);
    const std::string up = RandomText(3 * 1024 * 1024, 5);
    WriteFile(clientRoot / "huge.bin", up);
    EXPECT_EQ(route.UploadViaExchange(*c, "RootFolder", "huge.bin", kTime, static_cast<std::int64_t>(up.size())),
              UploadResult::Failed);
    EXPECT_FALSE(std::filesystem::exists(ServerRoot() + "/huge.bin"));
    EXPECT_TRUE(ExchangeFiles().empty());
    // The server was never told of a package: it has nothing to report as done.
    EXPECT_EQ(protocol::PollDownloadFileDone(*c), protocol::DownloadDone::Failed);
}

TEST_F(RelayExchangeTest, PackageFetchAnsweredWithAnErrorPageChangesNothing) {
    StartAll();
    auto& route = Route();
    auto c = RelayedClient(route);
    WriteFile(clientRoot / "keep.txt", "the local copy");
    WriteFile(ServerRoot() + "/keep.txt", RandomText(50000, 6));
    // Fetching under another identifier asks for a package that is not there: 404 and its page.
    auto& elsewhere = Route("SOMEONEELSE");
    c->route = &elsewhere;
    EXPECT_FALSE(protocol::DownloadFile(*c, {.folder = "RootFolder",
                                             .name = "keep.txt",
                                             .size = 50000,
                                             .time = kTime,
                                             .way = protocol::DownloadWay::WebExchange}));
    EXPECT_EQ(ReadFile(clientRoot / "keep.txt"), "the local copy");
    for (const auto& e : std::filesystem::directory_iterator(base / "Temp"))
        EXPECT_EQ(e.path().string().find(".zip"), std::string::npos) << e.path();
}

TEST_F(RelayExchangeTest, StalledRelayedSessionDoesNotBlockAnother) {
    StartAll();
    ASSERT_TRUE(WaitForRegistrations(2));
    // A client that introduces itself, then sends request after request and never reads a reply.
    platform::TcpSocket stalled;
    ASSERT_TRUE(stalled.Create());
    ASSERT_TRUE(stalled.StartConnect("127.0.0.1", relay->Port()));
    ASSERT_TRUE(stalled.WaitConnected(2000));
    CRijndael cipher;
    cipher.SetKeyText(protocol::RelayKeyText(site));
    ASSERT_TRUE(SendRaw(stalled, protocol::MachineIdentifierFrame(protocol::command::kMachineIdentifierToRelay, kIdentifier, cipher)));
    ASSERT_EQ(ReadRaw(stalled, 7, 3000).size(), 7u);
    std::vector<std::uint8_t> pings;
    for (int i = 0; i < 20000; ++i) pings.insert(pings.end(), protocol::frames::kPing.begin(), protocol::frames::kPing.end());
    std::size_t sent = 0;
    for (int i = 0; i < 100 && sent < pings.size(); ++i) {
        auto r = stalled.Send(pings.data() + sent, pings.size() - sent);
        if (r.kind == platform::IoResult::Kind::Done) sent += r.count;
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(WaitForRegistrations(1));

    auto& route = Route();
    auto c = RelayedClient(route);
    ASSERT_TRUE(c->session.loggedIn.load());
    const std::string up = RandomText(40000, 7);
    WriteFile(clientRoot / "while-stalled.bin", up);
    EXPECT_EQ(
        protocol::UploadFile(*c, {.folder = "RootFolder", .name = "while-stalled.bin", .time = kTime, .size = 40000}),
        UploadResult::Succeeded);
    EXPECT_TRUE(ReadFile(ServerRoot() + "/while-stalled.bin") == up) << "content differs";
}

TEST_F(RelayExchangeTest, EmptyRelayPortLeavesThePortAtZeroAndTheConnectFails) {
    StartAll();
    auto& route = Route("NOPORT");
    route.LookUpRelay();
    EXPECT_EQ(route.RelayAddress(), "127.0.0.1");
    EXPECT_EQ(route.RelayPort(), 0);
    auto c = Client();
    c->route = &route;
    EXPECT_FALSE(Open(*c, "anna", "secret"));
    EXPECT_TRUE(sink.Logged("Relay-Service: failed to resolve server address"));
    EXPECT_TRUE(sink.Logged("Failed to connect to relay service"));
}

TEST_F(RelayExchangeTest, UnknownIdentifierIsRefusedByTheRelay) {
    StartAll();
    // The directory names the relay, but no server of this identifier is known there.
    auto& route = Route("NOTREGISTERED");
    auto c = Client();
    c->route = &route;
    EXPECT_FALSE(Open(*c, "anna", "secret"));
    EXPECT_EQ(route.RelayPort(), relay->Port());
    EXPECT_TRUE(sink.Logged("Unable to send machine identifier to relay service"));
}

TEST_F(RelayExchangeTest, DynamicAddressLookupFollowsTheDomainRules) {
    StartAll();
    protocol::WebClient client(site);
    struct Case {
        const char* configured;
        const char* before;
        const char* after;
    } cases[] = {
        {"home.quillet.example", "old", "127.0.0.1"},          // looked up; the reply's padding trimmed
        {"mpool.quillet.example", "old", "mpool.quillet.example"},
        {"192.168.1.20", "old", "192.168.1.20"},
        {"unknown.quillet.example", "old", "old"},              // error status: the last address stays
    };
    for (const auto& k : cases) {
        std::string resolved = k.before;
        protocol::ResolveServerAddress(client, site, k.configured, resolved);
        EXPECT_EQ(resolved, k.after) << k.configured;
    }
}

TEST_F(RelayExchangeTest, EveryVendorPathAnswersInTheBodyForm) {
    StartAll();
    protocol::WebClient client(site);
    const std::string b = site.webServiceUrl;
    struct Case {
        std::string path;
        std::string body;
    } cases[] = {
        {"/helper/getappversion.php", "6.30"},
        {"/secret/getemail.php?identifier=" + kIdentifier, "admin@office.example"},
        {"/secret/getemail.php?identifier=NOBODY", "Error"},
        {"/dns/clientgetrelayserver.php?id=" + kIdentifier, "127.0.0.1"},
        {"/dns/clientgetrelayport.php?id=" + kIdentifier, std::to_string(relay->Port())},
        {"/dns/getinternalip.php", ""},  // filled below
    };
    // The masked key: the configured key XOR the site's discovery mask.
    const std::string key = "00112233445566778899aabbccddeeff";
    std::string masked;
    for (std::size_t i = 0; i < 32; i += 2) {
        const int v = std::stoi(key.substr(i, 2), nullptr, 16) ^ std::stoi(site.discoveryMask.substr(i, 2), nullptr, 16);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", v);
        masked += hex;
    }
    cases[5].body = "1</br>" + masked + "</br>192.168.1.20</br>50000";
    for (const auto& k : cases) {
        std::string raw, body;
        EXPECT_TRUE(client.WebGetBody(b + k.path, raw, body)) << k.path;
        EXPECT_EQ(body, k.body) << k.path;
    }
}

TEST_F(RelayExchangeTest, CertificateFromAnotherAuthorityIsRefused) {
    StartAll();
    SiteSettings wrong = site;
    wrong.caBundle = TestCertificates::Get().otherCaFile;
    std::string raw, body;
    EXPECT_FALSE(protocol::WebClient(wrong).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body));
    EXPECT_TRUE(protocol::WebClient(site).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body));
}

TEST_F(RelayExchangeTest, ExchangeRefusesNamesThatLeaveItsFolder) {
    StartAll();
    WriteFile(webData / "secret.zip.enc", "outside the exchange folder");
    const std::string path = (base / "fetched");
    protocol::WebClient client(site);
    for (const std::string name : {"..%2Fsecret.zip.enc", "%2E%2E/secret.zip.enc", "X_..%2F..%2Fsecret.zip.enc"}) {
        client.WebFetchFile(path, site.webServiceUrl + "/filetransfer/exchange/" + name);
        EXPECT_FALSE(std::filesystem::exists(path)) << name;
    }
}

}  // namespace
}  // namespace quillet::integration::test
