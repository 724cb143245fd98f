// The start-up the three services share, run as the programs themselves: a configuration value
// out of its bounds is refused before anything listens, with the element named.

#include "tests/integration/sync_fixture.h"

namespace quillet::integration {
namespace {

class ServiceStartTest : public SyncFixture {};

TEST_F(ServiceStartTest, EachServiceRefusesABadValueWithTheElementNamed) {
    struct Case {
        const char* program;
        std::string xml;
        const char* message;
    } cases[] = {
        {"QuilletRelay", "<QuilletRelay><ListenPort>70000</ListenPort></QuilletRelay>",
         "ListenPort must be a number from 0 to 65535"},
        {"QuilletWeb",
         "<QuilletWeb><Certificate>c</Certificate><PrivateKey>k</PrivateKey><MaxUploadMB>0</MaxUploadMB></QuilletWeb>",
         "MaxUploadMB must be a number from 1 to 1073741824"},
        {"QuilletServer", "<QuilletServer><Server><MaxClients>0</MaxClients></Server></QuilletServer>",
         "MaxClients must be a number from 1 to 10000"},
    };
    for (const Case& c : cases) {
        const std::string config = work.Write(std::string(c.program) + ".xml", c.xml);
        const std::string out = work / (std::string(c.program) + ".out");
        auto child = platform::ChildProcess::Start({std::string(QUILLET_BIN_DIR) + "/" + c.program, "--config", config},
                                                   out, environment);
        ASSERT_TRUE(child) << c.program;
        EXPECT_EQ(child->Wait(20000).value_or(-1), 2) << c.program;
        const std::string output = quillet::test::TempFolder::Read(out);
        EXPECT_NE(output.find(std::string(c.program) + ": configuration '" + config + "' refused: " + c.message),
                  std::string::npos)
            << output;
        EXPECT_EQ(output.find("listening"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace quillet::integration
