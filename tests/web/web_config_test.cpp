#include "services/web/web_config.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::web {
namespace {

class WebConfigTest : public ::testing::Test {
protected:
    WebConfigLoad Load(const std::string& body) {
        return LoadWebConfig(folder.Write("QuilletWeb.xml", "<QuilletWeb><Certificate>c.pem</Certificate>"
                                                            "<PrivateKey>k.pem</PrivateKey>" +
                                                                body + "</QuilletWeb>"));
    }
    quillet::test::TempFolder folder;
};

TEST_F(WebConfigTest, ValuesAreReadAndAbsentOnesKeepTheirDefaults) {
    const WebConfigLoad load =
        Load("<Port>0</Port><MaxUploadMB>64</MaxUploadMB><ConnectionsPerAddress>3</ConnectionsPerAddress>"
             "<ExchangeTotalMaxPackages>20</ExchangeTotalMaxPackages><ExchangeTotalMaxMB>7</ExchangeTotalMaxMB>");
    ASSERT_TRUE(load.config) << load.error;
    EXPECT_EQ(load.config->port, 0);
    EXPECT_EQ(load.config->connectionsPerAddress, 3);
    EXPECT_EQ(Load("").config->connectionsPerAddress, WebConfig{}.connectionsPerAddress);
    EXPECT_EQ(load.config->maxUploadBytes, 64LL * 1024 * 1024);
    EXPECT_EQ(load.config->exchangeTotalMaxPackages, 20);
    EXPECT_EQ(load.config->exchangeTotalMaxBytes, 7LL * 1024 * 1024);
    EXPECT_EQ(Load("").config->exchangeTotalMaxBytes, WebConfig{}.exchangeTotalMaxBytes);
    EXPECT_EQ(load.config->exchangeMaxAgeMinutes, WebConfig{}.exchangeMaxAgeMinutes);
    EXPECT_EQ(Load("").config->maxUploadBytes, WebConfig{}.maxUploadBytes);
}

TEST_F(WebConfigTest, ABadValueIsRefusedWithItsElementNamed) {
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"<Port>65536</Port>", "Port must be a number from 0 to 65535"},
        {"<MaxUploadMB>0</MaxUploadMB>", "MaxUploadMB must be a number from 1 to 1073741824"},
        {"<MaxUploadMB>1073741825</MaxUploadMB>", "MaxUploadMB must be a number from 1 to 1073741824"},
        {"<ExchangeMaxAgeMinutes>-1</ExchangeMaxAgeMinutes>",
         "ExchangeMaxAgeMinutes must be a number from 1 to 5256000"},
        {"<ConnectionsPerAddress>0</ConnectionsPerAddress>", "ConnectionsPerAddress must be a number from 1 to 100000"},
        {"<ExchangeTotalMaxPackages>0</ExchangeTotalMaxPackages>",
         "ExchangeTotalMaxPackages must be a number from 1 to 10000000"},
        {"<ExchangeTotalMaxMB>0</ExchangeTotalMaxMB>", "ExchangeTotalMaxMB must be a number from 1 to 1073741824"},
        {"<DiscoveryKey>00112233445566778899AABBCCDDEEFF</DiscoveryKey>",
         "DiscoveryKey must be 32 lower-case hexadecimal digits"},
    };
    for (const Case& c : cases) {
        const WebConfigLoad load = Load(c.body);
        EXPECT_FALSE(load.config) << c.body;
        EXPECT_EQ(load.error, c.error) << c.body;
    }
}

}  // namespace
}  // namespace quillet::web
