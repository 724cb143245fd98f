// Conflict copies against a real server: what stands at the copy's name already decides whether
// a copy is made, and under which name.

#include "client/sync/conflict_copy.h"
#include "sync_folders_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::sync::test {
namespace {

namespace fs = std::filesystem;

class SyncFoldersConflictTest : public SyncFoldersFixture {
protected:
    // The copy's name for a version written at kBaseUnixSeconds + second, by this client.
    std::string CopyName(int second, int number = 1) const {
        return ConflictCopyName("doc.txt", platform::LocalTimeAt(kBaseUnixSeconds + second), settings.clientName,
                                number);
    }
    std::string Listing() const {
        std::string text;
        for (const auto& [path, file] : Tree(clientRoot.Path())) text += path + ": " + file.first + "\n";
        return text;
    }
};

TEST_F(SyncFoldersConflictTest, ACopyOfTheSameVersionIsFoundAgainAndAnotherFileAtTheNameIsLeftAlone) {
    settings.clientName = "PC-1";
    struct Case {
        const char* what;
        const char* standing;  // what already stands at the plain copy name (null: nothing)
        int standingSecond;
        int expectedNumber;    // the name the local version ends up under
    };
    // The local version is "mine" (4 bytes) written at second 30.
    const Case cases[] = {
        {"nothing at the name: the plain name", nullptr, 0, 1},
        {"this version, kept by a session that did not end: no second copy", "mine", 30, 1},
        {"another file at the name: the next number", "someone else's", 30, 2},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "Round" + std::to_string(++round);
        PutLocal(folder + "/doc.txt", "base", 10);
        PutServer(folder + "/doc.txt", "base", 10);
        ASSERT_TRUE(Session().succeeded);
        PutLocal(folder + "/doc.txt", "mine", 30);
        PutServer(folder + "/doc.txt", "theirs, newer", 40);
        if (c.standing != nullptr) PutLocal(folder + "/" + CopyName(30), c.standing, c.standingSecond);

        ASSERT_TRUE(Session().succeeded);
        EXPECT_EQ(ReadFile(clientRoot / (folder + "/doc.txt")), "theirs, newer");
        const std::string kept = clientRoot / (folder + "/" + CopyName(30, c.expectedNumber));
        EXPECT_EQ(ReadFile(kept), "mine") << Listing();
        EXPECT_EQ(platform::StatusOf(kept)->modifiedUnixNanos, (kBaseUnixSeconds + 30) * 1000000000LL);
        if (c.standing != nullptr) EXPECT_EQ(ReadFile(clientRoot / (folder + "/" + CopyName(30))), c.standing);
        EXPECT_FALSE(LocalExists(folder + "/" + CopyName(30, c.expectedNumber + 1)));
        // Nothing half made is left beside it.
        for (const auto& entry : fs::directory_iterator(clientRoot / folder))
            EXPECT_EQ(entry.path().filename().string().rfind('.', 0), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace quillet::sync::test
