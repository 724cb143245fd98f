// Temporary files of the server: each connection keeps them in a folder of its own below
// DATA/tmp, which goes with the session; nothing is left behind by an upload that fails.

#include "platform/file_system.h"
#include "protocol/block_transfer.h"
#include "protocol/upload.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::storage::test {
namespace {

constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

class StorageTempFolderTest : public ServerFixture {
protected:
    // Begins an upload too large to be held in memory and sends its first block, so that the
    // connection has a file in its temporary folder.
    void BeginLargeUpload(protocol::ServerConnection& c, const std::string& name) {
        constexpr std::size_t kSize = 300000;
        WriteFile(clientRoot / name, protocol::test::NoiseText(kSize));
        const auto prepared = protocol::PrepareUploadFile(c, {.folder = "RootFolder", .name = name, .size = kSize});
        ASSERT_TRUE(prepared);
        const auto& [digest, zipName, zipPath] = *prepared;
        protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
        ASSERT_TRUE(protocol::PrepareTransmitFile(c, "RootFolder", name, digest, kWindowsTime, kSize, refused));
        std::size_t sent = 0;
        ASSERT_EQ(protocol::SendBlock(c, "RootFolder", name, zipPath, sent), protocol::SendBlockResult::Block);
    }
    // The folders directly in DATA/tmp.
    std::vector<std::string> TempFolders() const {
        std::vector<std::string> folders;
        for (const auto& name : platform::ListFolder(data / "tmp"))
            if (platform::IsFolder(data / ("tmp/" + name))) folders.push_back(name);
        return folders;
    }
};

TEST_F(StorageTempFolderTest, EachConnectionHasItsOwnFolderWhichGoesWithTheSession) {
    StartServer();
    auto first = LoggedIn();
    auto second = LoggedIn();
    BeginLargeUpload(*first, "one.bin");
    BeginLargeUpload(*second, "two.bin");
    const auto both = TempFolders();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(platform::ListFolder(data / ("tmp/" + both[0])).size(), 1u);
    EXPECT_EQ(platform::ListFolder(data / ("tmp/" + both[1])).size(), 1u);
    EXPECT_EQ(TempFilesLeft().size(), 2u);

    // The logout ends the first session: its folder and its half upload are gone, the other
    // connection's are untouched.
    first->transfer.file.Close();
    protocol::Logout(*first, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    const auto left = TempFolders();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0] == both[0] || left[0] == both[1]);
    EXPECT_EQ(TempFilesLeft().size(), 1u);

    // A connection that simply vanishes takes its folder along too.
    second->transfer.file.Close();
    second->session.socket->Close();
    WaitForIdleServer();
    EXPECT_TRUE(platform::ListFolder(data / "tmp").empty());
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/one.bin"));
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/two.bin"));
}

TEST_F(StorageTempFolderTest, WhatAnEarlierRunLeftInTmpIsRemovedAtStartUp) {
    WriteFile(data / "tmp/c-0011223344556677/left.part", "half an upload");
    WriteFile(data / "tmp/c-0011223344556677/deeper/x.dat", "x");
    WriteFile(data / "tmp/old.zip", "a download");
    StartServer();
    EXPECT_TRUE(platform::IsFolder(data / "tmp"));
    EXPECT_TRUE(platform::ListFolder(data / "tmp").empty());
}

// A small file is received in memory; a client that sends far more packed bytes than such a file
// can take is not held in memory without end, and its upload fails like any false one.
TEST_F(StorageTempFolderTest, ASmallUploadThatBringsTooManyBytesFailsAndLeavesNothing) {
    StartServer();
    constexpr std::size_t kSent = 600000;
    WriteFile(clientRoot / "claims-small.bin", protocol::test::NoiseText(kSent, 9));
    auto c = LoggedIn();
    const auto prepared =
        protocol::PrepareUploadFile(*c, {.folder = "RootFolder", .name = "claims-small.bin", .size = kSent});
    ASSERT_TRUE(prepared);
    const auto& [digest, zipName, zipPath] = *prepared;
    protocol::TransmitRefusal refused = protocol::TransmitRefusal::None;
    ASSERT_TRUE(protocol::PrepareTransmitFile(*c, "RootFolder", "claims-small.bin", digest, kWindowsTime, 1000, refused));
    protocol::SendBlockResult r = protocol::SendBlockResult::Block;
    for (std::size_t sent = 0; r == protocol::SendBlockResult::Block;)
        r = protocol::SendBlock(*c, "RootFolder", "claims-small.bin", zipPath, sent);
    EXPECT_EQ(r, protocol::SendBlockResult::Failed);
    EXPECT_FALSE(platform::Exists(ServerRoot() + "/claims-small.bin"));
    EXPECT_TRUE(TempFilesLeft().empty());
    // The connection goes on with small files held in memory.
    const std::string content = "a small true file";
    WriteFile(clientRoot / "small.txt", content);
    EXPECT_EQ(protocol::UploadFile(*c, {.folder = "RootFolder",
                                        .name = "small.txt",
                                        .time = kWindowsTime,
                                        .size = static_cast<std::int64_t>(content.size())}),
              protocol::UploadResult::Succeeded);
    EXPECT_EQ(ReadFile(ServerRoot() + "/small.txt"), content);
}

}  // namespace
}  // namespace quillet::storage::test
