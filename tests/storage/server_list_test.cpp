#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "protocol/download.h"
#include "protocol/peer_features.h"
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
        return protocol::TransferFilePath(base.Path(), c.identity.projectName, "serverlist.xml", 0);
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

// The server lists empty and dot files only to a client that announced the rule that records
// them; a plain client's list, and the total hash at its login, are the plain protocol's, and the
// client's scan by the same rule gives the same hashes either way.
TEST_F(StorageServerListTest, EmptyAndDotFilesAreListedOnlyToAClientThatAnnouncedThem) {
    StartServer();
    const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(3);
    const char* files[] = {"/top.txt", "/empty.txt", "/.gitignore", "/.directory", "/pkg/__init__.py",
                           "/.git/HEAD", "/.git/.keep"};
    for (const std::string& root : {ServerRoot(), clientRoot.Path()}) {
        for (const char* f : files) {
            const std::string name = f;
            WriteFile(root + f, name.find("empty") != std::string::npos || name.find("__init__") != std::string::npos ||
                                        name.find(".keep") != std::string::npos
                                    ? ""
                                    : "x");
            std::filesystem::last_write_time(root + f, stamp);
        }
    }
    struct Case {
        const char* name;
        std::uint32_t announced;
        scan::ScanRule rule;
        std::vector<std::pair<std::string, std::string>> listed;  // folder, name
        std::vector<std::pair<std::string, std::string>> unlisted;
    };
    const Case cases[] = {
        {"plain client", 0, scan::ScanRule::Plain,
         {{"RootFolder", "top.txt"}, {".git", "HEAD"}},
         {{"RootFolder", "empty.txt"}, {"RootFolder", ".gitignore"}, {"pkg", "__init__.py"}, {".git", ".keep"},
          {"RootFolder", ".directory"}}},
        {"announcing client", protocol::feature::kAllKnown, scan::ScanRule::EmptyAndDotFiles,
         {{"RootFolder", "top.txt"}, {".git", "HEAD"}, {"RootFolder", "empty.txt"}, {"RootFolder", ".gitignore"},
          {"pkg", "__init__.py"}, {".git", ".keep"}},
         {{"RootFolder", ".directory"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scan::ScanRequest local;
        local.rootFolder = clientRoot.Path();
        local.filter = scan::ScanFilter({}, {}, k.rule);
        local.projectName = kProject;
        local.userName = "bob";
        const scan::ScanOutcome scanned = scan::WriteScanDocument(local, base / "local.xml");
        ASSERT_TRUE(scanned.Written());

        auto c = Client();
        c->session.announceFeatures = k.announced;
        std::string loginHash;
        ASSERT_TRUE(Open(*c, "bob", "bobpw", &loginHash));
        EXPECT_EQ(loginHash, scanned.totalHash);
        auto served = scan::ScanList::Load(FetchList(*c));
        ASSERT_TRUE(served.list);
        EXPECT_EQ(served.list->TotalHash(), scanned.totalHash);
        for (const auto& [folder, name] : k.listed) {
            const scan::ListFile* file = served.list->FindFile(folder, name);
            ASSERT_NE(file, nullptr) << folder << "\\" << name;
            EXPECT_EQ(file->size.value_or(-1), name == "top.txt" || name == "HEAD" || name == ".gitignore" ? 1 : 0)
                << folder << "\\" << name;
        }
        for (const auto& [folder, name] : k.unlisted)
            EXPECT_EQ(served.list->FindFile(folder, name), nullptr) << folder << "\\" << name;
        // A folder that holds only files of the wider rule is no folder of the plain list.
        EXPECT_EQ(served.list->FindFolder("pkg") != nullptr, k.rule == scan::ScanRule::EmptyAndDotFiles);
        protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
}

}  // namespace
}  // namespace quillet::storage::test
