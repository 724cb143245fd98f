#include "platform/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace quillet::platform {
namespace {

// A program that prints its environment, one "NAME=VALUE" a line.
#ifdef _WIN32
const std::vector<std::string> kPrintEnvironment = {"C:/windows/system32/cmd.exe", "/c", "set"};
#else
const std::vector<std::string> kPrintEnvironment = {"/usr/bin/env"};
#endif

std::string EnvironmentOfChild(const quillet::test::TempFolder& folder, const std::vector<std::string>& extra) {
    const std::string out = folder / "env.out";
    auto child = ChildProcess::Start(kPrintEnvironment, out, extra);
    if (!child || child->Wait(10000) != 0) return "(env did not run)";
    std::string text = "\n" + quillet::test::TempFolder::Read(out);
    std::erase(text, '\r');
    return text;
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
        EXPECT_EQ(ChildProcess::Start(kPrintEnvironment, folder / "env.out", {bad}), nullptr) << bad;
}

}  // namespace
}  // namespace quillet::platform
