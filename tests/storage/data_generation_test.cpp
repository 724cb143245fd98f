// The data folder's identity and change counter, as clients that announce the feature see them.
#include "server_fixture.h"

#include "protocol/generation_file.h"
#include "protocol/server_file_commands.h"
#include "protocol/upload.h"

namespace quillet::storage::test {
namespace {

class DataGenerationTest : public ServerFixture {
protected:
    std::optional<protocol::ServerGeneration> Seen() {
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, "anna", "secret"));
        std::optional<protocol::ServerGeneration> g;
        if (c->session.peerAnswer) g = c->session.peerAnswer->generation;
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
        return g;
    }
};

TEST_F(DataGenerationTest, EveryStoredOrDeletedFileCountsAndTheCountSurvivesARestart) {
    StartServer();
    const auto first = Seen();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->counter, 0u);

    WriteFile(clientRoot / "a.txt", "alpha");
    auto c = LoggedIn();
    ASSERT_NE(
        protocol::UploadFile(*c, {.folder = "RootFolder", .name = "a.txt", .time = 133000000000000000LL, .size = 5}),
        protocol::UploadResult::Failed);
    ASSERT_TRUE(protocol::DeleteServerFile(*c, "RootFolder", "a.txt"));
    ASSERT_TRUE(protocol::DeleteServerFile(*c, "RootFolder", "never-there.txt"));  // nothing changed
    protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    const auto after = Seen();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->identity, first->identity);
    EXPECT_EQ(after->counter, 2u);

    StopServer();
    StartFromFile();
    EXPECT_EQ(Seen(), after);
    // The counter lives in the data folder, so a copy of it brings back the count of its day.
    const auto kept = protocol::ReadGenerationFile(data / "generation");
    ASSERT_EQ(kept.read, protocol::GenerationRead::Read);
    EXPECT_EQ(kept.generation, *after);
}

// Uploads count in memory; the file is written before a client is told a counter, at the end of
// a session and at shutdown. So a client's counter never goes down, not even after a restart, and
// the file never holds less than a client was told (a crash loses nothing told) nor more than the
// changes made (a copy of the data folder never claims changes it lacks).
TEST_F(DataGenerationTest, TheCounterAClientSeesNeverGoesDownAndTheFileNeverHoldsMore) {
    StartServer();
    std::uint64_t changes = 0, told = 0;
    auto onDisc = [&] {
        const auto kept = protocol::ReadGenerationFile(data / "generation");
        EXPECT_EQ(kept.read, protocol::GenerationRead::Read);
        return kept.generation.counter;
    };
    auto see = [&](const char* when) {
        SCOPED_TRACE(when);
        auto c = Client();
        c->session.announceFeatures = protocol::feature::kAllKnown;
        ASSERT_TRUE(Open(*c, "anna", "secret"));
        ASSERT_TRUE(c->session.peerAnswer && c->session.peerAnswer->generation);
        const std::uint64_t counter = c->session.peerAnswer->generation->counter;
        EXPECT_GE(counter, told);
        EXPECT_EQ(counter, changes);
        told = counter;
        EXPECT_GE(onDisc(), told);  // before this session's end writes it anyway
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    };
    auto upload = [&](protocol::ServerConnection& c, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "f" + std::to_string(changes) + ".txt";
            const std::string content = "content " + name;
            WriteFile(clientRoot / name, content);
            ASSERT_EQ(protocol::UploadFile(c, {.folder = "RootFolder",
                                               .name = name,
                                               .time = 133000000000000000LL,
                                               .size = static_cast<std::int64_t>(content.size())}),
                      protocol::UploadResult::Succeeded);
            ++changes;
            EXPECT_LE(onDisc(), changes);
        }
    };
    see("at the start");
    {
        auto bob = Client();
        bob->session.announceFeatures = protocol::feature::kAllKnown;
        ASSERT_TRUE(Open(*bob, "bob", "bobpw"));
        for (int round = 0; round < 3; ++round) {
            upload(*bob, 3);
            see("while the uploading session is open");
            upload(*bob, 1);
            // What a client asks at the end of its session, on the connection that uploaded.
            ASSERT_TRUE(protocol::GetExternalIP(*bob));
            ASSERT_TRUE(bob->session.peerAnswer && bob->session.peerAnswer->generation);
            EXPECT_EQ(bob->session.peerAnswer->generation->counter, changes);
            told = changes;
            EXPECT_GE(onDisc(), told);
        }
        upload(*bob, 2);  // told to nobody yet
        protocol::Logout(*bob, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
    EXPECT_EQ(onDisc(), changes);  // the session's end wrote it
    see("after the session");
    StopServer();
    StartFromFile();
    see("after a restart");
    {
        auto bob = LoggedIn("bob", "bobpw");
        upload(*bob, 2);
        StopServer();  // the session still open
    }
    EXPECT_EQ(onDisc(), changes);
    StartFromFile();
    see("after a shutdown during a session");
}

TEST_F(DataGenerationTest, ADataFolderWithoutItsIdentityGetsANewOne) {
    StartServer();
    const auto first = Seen();
    StopServer();
    std::filesystem::remove(data / "generation");
    StartFromFile();
    const auto fresh = Seen();
    ASSERT_TRUE(first && fresh);
    EXPECT_NE(fresh->identity, first->identity);
}

}  // namespace
}  // namespace quillet::storage::test
