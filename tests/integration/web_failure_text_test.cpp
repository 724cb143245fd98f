// Why a transfer with the web exchange failed, as the server's log names it: the status the
// service answered with, or libcurl's words for a connection or certificate that failed.

#include "protocol/web_client.h"
#include "protocol/web_paths.h"
#include "relay_fixture.h"
#include "services/web/web_service.h"
#include "shared/site_settings.h"

#include <gtest/gtest.h>

namespace quillet::integration::test {
namespace {

const std::string kId = "0123456789ABCDEF0123456789ABCDEF";
const std::string kName = "S0123456789abcdef0123456789abcd10";

TEST(WebFailureTextTest, AFailedUploadOrFetchSaysWhy) {
    const TestCertificates& certs = TestCertificates::Get();
    ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
    quillet::test::TempFolder data, files;
    web::WebConfig wc;
    wc.port = 0;
    wc.certificate = certs.certFile;
    wc.privateKey = certs.keyFile;
    wc.dataFolder = data.Path();
    SiteSettings site = SiteSettings::BuiltIn();
    web::WebService web(wc, site.discoveryMask);
    std::string error;
    ASSERT_TRUE(web.Start(error)) << error;
    const std::string service = "https://127.0.0.1:" + std::to_string(web.Port());
    std::uint16_t closedPort = 0;
    {
        platform::TcpListener probe;
        ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
        closedPort = probe.Port();
    }
    const std::string package = files.Write(kName + ".zip.enc", "sealed bytes");
    {
        SiteSettings good = site;
        good.caBundle = certs.caFile;
        ASSERT_EQ(protocol::WebClient(good).WebPostFile(package, "uploadedfile", protocol::ExchangeUploadUrl(service, kId)),
                  "success");
    }
    const struct {
        const char* what;
        bool upload;
        std::string base;
        std::string caFile;
        std::string name;
        const char* cause;
    } cases[] = {
        {"a package that is there already", true, service, certs.caFile, kName, "the web service answered with status 4"},
        {"a package that is not there", false, service, certs.caFile, "S0123456789abcdef0123456789abcd99",
         "the web service answered with status 404"},
        {"nothing listens", true, "https://127.0.0.1:" + std::to_string(closedPort), certs.caFile, kName,
         "127.0.0.1"},
        {"a certificate of another CA", false, service, certs.otherCaFile, kName, "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site.caBundle = c.caFile;
        const protocol::WebClient client(site);
        std::string failure;
        if (c.upload) {
            EXPECT_EQ(client.WebPostFile(package, "uploadedfile", protocol::ExchangeUploadUrl(c.base, kId), &failure), "");
        } else {
            const std::string target = files / "fetched";
            client.WebFetchFile(target, protocol::ExchangeFileUrl(c.base, kId, c.name), INT64_MAX, &failure);
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        EXPECT_NE(failure.find(c.cause), std::string::npos) << failure;
    }
}

}  // namespace
}  // namespace quillet::integration::test
