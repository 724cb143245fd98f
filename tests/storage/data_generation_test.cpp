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
        c->announceFeatures = protocol::feature::kAllKnown;
        EXPECT_TRUE(Open(*c, "anna", "secret"));
        std::optional<protocol::ServerGeneration> g;
        if (c->peerAnswer) g = c->peerAnswer->generation;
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
    ASSERT_NE(protocol::UploadFile(*c, "RootFolder", "a.txt", 133000000000000000LL, 5, 0), protocol::UploadResult::Failed);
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
