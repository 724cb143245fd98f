#include "platform/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

// The child's environment, one "NAME=VALUE" a line, as /usr/bin/env prints it.
std::string EnvironmentOfChild(const quillet::test::TempFolder& folder, const std::vector<std::string>& extra) {
    const std::string out = folder / "env.out";
    auto child = ChildProcess::Start({"/usr/bin/env"}, out, extra);
    if (!child || child->Wait(10000) != 0) return "(env did not run)";
    return "\n" + quillet::test::TempFolder::Read(out);
}

TEST(ChildProcessTest, AddedEnvironmentEntriesJoinOrReplaceTheInheritedOnes) {
    quillet::test::TempFolder folder;
    const std::string env = EnvironmentOfChild(folder, {"QUILLET_CHILD_TEST=one", "PATH=/nowhere"});
    EXPECT_NE(env.find("\nQUILLET_CHILD_TEST=one\n"), std::string::npos) << env;
    EXPECT_NE(env.find("\nPATH=/nowhere\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("\nPATH="), env.rfind("\nPATH=")) << "PATH twice:" << env;
}

TEST(ChildProcessTest, AnEnvironmentEntryWithoutANameIsRefused) {
    quillet::test::TempFolder folder;
    for (const std::string bad : {"NOVALUE", "=value"})
        EXPECT_EQ(ChildProcess::Start({"/usr/bin/env"}, folder / "env.out", {bad}), nullptr) << bad;
}

}  // namespace
}  // namespace quillet::platform
