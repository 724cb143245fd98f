// The update check against a real QuilletWeb over HTTPS with a test CA: the published version
// decides, rounded to two decimals.

#include "client/maintenance/update_check.h"
#include "protocol/vendor_web_fetch.h"
#include "services/web/web_service.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/integration/relay_fixture.h"

#include <gtest/gtest.h>

namespace quillet::shell {
namespace {

using namespace quillet::maintenance;

TEST(UpdateSourceTest, PublishedVersionFromTheWebServiceDecidesTheNotice) {
    const integration::test::TestCertificates& certs = integration::test::TestCertificates::Get();
    ASSERT_TRUE(certs.ok) << "the openssl command line could not make the test certificates";
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    struct Case {
        const char* published;
        bool notice;
    };
    for (const Case& c : {Case{"6.21", false}, Case{"6.214", false}, Case{"6.22", true}, Case{"6.3", true}}) {
        SCOPED_TRACE(c.published);
        quillet::test::TempFolder data;
        web::WebConfig config;
        config.port = 0;
        config.certificate = certs.certFile;
        config.privateKey = certs.keyFile;
        config.dataFolder = data.Path();
        config.appVersion = c.published;
        web::WebService service(config, SiteSettings::BuiltIn().discoveryMask);
        std::string error;
        ASSERT_TRUE(service.Start(error)) << error;
        SiteSettings site = SiteSettings::BuiltIn();
        site.webServiceUrl = "https://127.0.0.1:" + std::to_string(service.Port());
        site.caBundle = certs.caFile;
        const std::optional<std::string> notice = CheckForUpdate(protocol::VendorWebFetch(site), messages);
        EXPECT_EQ(notice.has_value(), c.notice);
        if (notice) EXPECT_EQ(*notice, messages[51]);
    }
}

TEST(UpdateSourceTest, UnreachableServiceGivesNoNotice) {
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    SiteSettings site = SiteSettings::BuiltIn();
    site.webServiceUrl = "https://127.0.0.1:1";
    EXPECT_EQ(CheckForUpdate(protocol::VendorWebFetch(site), messages), std::nullopt);
}

}  // namespace
}  // namespace quillet::shell
