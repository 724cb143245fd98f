#include "client/sync/server_generation.h"

#include "protocol/generation_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::sync {
namespace {

using protocol::ServerGeneration;

TEST(ServerGenerationTest, AnotherIdentityOrALowerCounterVoidsThePreviousList) {
    ServerGeneration kept = protocol::NewGeneration();
    kept.counter = 30;
    ServerGeneration other = protocol::NewGeneration();
    other.counter = 99;
    ServerGeneration lower = kept, same = kept, higher = kept;
    lower.counter = 20;
    higher.counter = 31;
    struct Case {
        const char* name;
        ServerGeneration seen;
        bool isVoid;
    } cases[] = {
        {"same state", same, false},
        {"later state", higher, false},
        {"restored state", lower, true},
        {"another server", other, true},
    };
    quillet::test::TempFolder folder;
    const std::string path = folder / "Generation_1_Office.txt";
    EXPECT_FALSE(PreviousServerListIsVoid(path, kept)) << "nothing kept yet";
    ASSERT_TRUE(protocol::WriteGenerationFile(path, kept));
    for (const Case& k : cases) EXPECT_EQ(PreviousServerListIsVoid(path, k.seen), k.isVoid) << k.name;
    std::ofstream(path, std::ios::trunc) << "damaged";
    EXPECT_TRUE(PreviousServerListIsVoid(path, kept)) << "unreadable";
}

}  // namespace
}  // namespace quillet::sync
