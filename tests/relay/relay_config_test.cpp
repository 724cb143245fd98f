#include "services/relay/relay_config.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::relay {
namespace {

class RelayConfigTest : public ::testing::Test {
protected:
    RelayConfigLoad Load(const std::string& body) {
        return LoadRelayConfig(folder.Write("QuilletRelay.xml", "<QuilletRelay>" + body + "</QuilletRelay>"));
    }
    quillet::test::TempFolder folder;
};

TEST_F(RelayConfigTest, ValuesAreReadWithinTheirBounds) {
    const RelayConfigLoad load = Load(
        "<ListenPort>0</ListenPort><MaxSessions>3</MaxSessions><IdleTimeoutSeconds>86400</IdleTimeoutSeconds>"
        "<ConnectionsPerAddress>2</ConnectionsPerAddress>"
        "<Server1><Identifier>ABC</Identifier><Address>127.0.0.1</Address><Port>50000</Port></Server1>");
    ASSERT_TRUE(load.config) << load.error;
    EXPECT_EQ(load.config->port, 0);
    EXPECT_EQ(load.config->maxSessions, 3);
    EXPECT_EQ(load.config->idleTimeoutSeconds, 86400);
    EXPECT_EQ(load.config->sparesPerServer, 8);
    EXPECT_EQ(load.config->connectionsPerAddress, 2);
    ASSERT_EQ(load.config->servers.size(), 1u);
    EXPECT_EQ(load.config->servers[0].port, 50000);
}

TEST_F(RelayConfigTest, ABadValueIsRefusedWithItsElementNamed) {
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {"<ListenPort>65536</ListenPort>", "ListenPort must be a number from 0 to 65535"},
        {"<ListenPort>12ab</ListenPort>", "ListenPort must be a number from 0 to 65535"},
        {"<MaxSessions>0</MaxSessions>", "MaxSessions must be a number from 1 to 100000"},
        {"<MaxSessions>-3</MaxSessions>", "MaxSessions must be a number from 1 to 100000"},
        // Its milliseconds would not fit an int.
        {"<IdleTimeoutSeconds>3000000</IdleTimeoutSeconds>", "IdleTimeoutSeconds must be a number from 1 to 86400"},
        {"<SparesPerServer>x</SparesPerServer>", "SparesPerServer must be a number from 1 to 1000"},
        {"<ConnectionsPerAddress>0</ConnectionsPerAddress>", "ConnectionsPerAddress must be a number from 1 to 100000"},
        {"<Server1><Identifier>A</Identifier><Address>h</Address></Server1>", "Server1 needs Identifier, Address and Port"},
        {"<Server1><Identifier>A</Identifier><Address>h</Address><Port>0</Port></Server1>",
         "Server1: Port must be a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        const RelayConfigLoad load = Load(c.body);
        EXPECT_FALSE(load.config) << c.body;
        EXPECT_EQ(load.error, c.error) << c.body;
    }
}

// A packaged relay reads its file from /etc/quillet, where it may not write: the pins go to its
// state folder unless the file names a place.
TEST_F(RelayConfigTest, PinsFileDefaultsToTheStateFolderElseBesideTheFile) {
    struct Case {
        const char* what;
        std::string body;
        std::string stateFolder;
        std::string expected;
    };
    const std::string file = folder.Write("QuilletRelay.xml", "<QuilletRelay/>");
    const std::string beside = file.substr(0, file.rfind('/')) + "/QuilletRelay.pins";
    const Case cases[] = {
        {"state folder", "<QuilletRelay/>", "/var/lib/quillet-relay", "/var/lib/quillet-relay/QuilletRelay.pins"},
        {"no state folder", "<QuilletRelay/>", "", beside},
        {"named in the file", "<QuilletRelay><PinsFile>/srv/pins</PinsFile></QuilletRelay>", "/var/lib/quillet-relay",
         "/srv/pins"},
    };
    for (const Case& c : cases) {
        const RelayConfigLoad load = LoadRelayConfig(folder.Write("QuilletRelay.xml", c.body), c.stateFolder);
        ASSERT_TRUE(load.config) << c.what << ": " << load.error;
        EXPECT_EQ(load.config->pinsFile, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace quillet::relay
