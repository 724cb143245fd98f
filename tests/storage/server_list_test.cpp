#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "protocol/download.h"
#include "protocol/server_scan.h"
#include "protocol/transfer_paths.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

namespace quillet::storage::test {
namespace {

class StorageServerListTest : public ServerFixture {
protected:
    // Rescan, wait for it, fetch the list as the sync does; the path of the received list.
    std::string FetchList(protocol::ServerConnection& c) {
        EXPECT_TRUE(protocol::RescanServer(c));
        bool done = false;
        for (int i = 0; i < 500 && !done; ++i) done = PollAfterPause([&] { return protocol::RescanServerDone(c); });
        EXPECT_TRUE(done);
        EXPECT_TRUE(protocol::PrepareXMLFile(c));
        EXPECT_TRUE(protocol::ReceiveToTemp(c, "serverlist.xml", protocol::kUnlistedSize,
                                            protocol::MakeUniqueName(0), protocol::ReceivedLine::Omit));
        return protocol::TransferFilePath(base.Path(), c.projectName, "serverlist.xml", 0);
    }
};

TEST_F(StorageServerListTest, TheListHasTheHashesOfTheClientsScanOfTheSameTreeAndTheWriteRights) {
    StartServer();
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    for (const std::string& root : {ServerRoot(), clientRoot.Path()}) {
        WriteFile(root + "/top.txt", "top");
        WriteFile(root + "/Archive/2019/old.txt", "old");
        WriteFile(root + "/Work/now.txt", "now!");
        WriteFile(root + "/Work/~lock.txt", "lock");
        for (const char* f : {"/top.txt", "/Archive/2019/old.txt", "/Work/now.txt", "/Work/~lock.txt"})
            std::filesystem::last_write_time(root + f, stamp);
    }
    scan::ScanRequest local;
    local.rootFolder = clientRoot.Path();
    local.projectName = kProject;
    local.userName = "bob";
    ASSERT_TRUE(scan::WriteScanDocument(local, base / "local.xml").Written());
    auto localList = scan::ScanList::Load(base / "local.xml");
    ASSERT_TRUE(localList.list);

    auto c = LoggedIn("bob", "bobpw");
    auto served = scan::ScanList::Load(FetchList(*c));
    ASSERT_TRUE(served.list);
    EXPECT_EQ(served.list->TotalHash(), localList.list->TotalHash());
    for (const char* folder : {"RootFolder", "Archive\\2019", "Work"})
        EXPECT_EQ(served.list->FolderHashOf(folder), localList.list->FolderHashOf(folder)) << folder;
    EXPECT_FALSE(served.list->IsFolderWritable("Archive\\2019"));
    EXPECT_TRUE(served.list->IsFolderWritable("Work"));
    const scan::ListFile* now = served.list->FindFile("Work", "now.txt");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->size, 4);
    EXPECT_EQ(served.list->FindFile("Work", "~lock.txt"), nullptr);
}

}  // namespace
}  // namespace quillet::storage::test
