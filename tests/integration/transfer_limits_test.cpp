// Files the client must leave alone, files large enough for the parallel slots, and a session
// that reaches the transfer limit, between real processes.

#include "client/sync/sync_timing.h"
#include "platform/file.h"
#include "tests/integration/sync_fixture.h"

#include <cstddef>
#include <fstream>
#include <utility>
#include <vector>
#include <ostream>

namespace quillet::integration {
namespace {

constexpr std::int64_t kT1 = 1700000000;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Bytes that differ from file to file, so that a mix-up shows.
std::string Bytes(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

// How a local file is kept from being written.
enum class Hold { ReadOnly, Locked };

struct HoldCase {
    const char* name;
    Hold hold;
};
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class UnwritableFileTest : public SyncFixture, public ::testing::WithParamInterface<HoldCase> {
protected:
    // Keeps path from being written while this object lives.
    class Holder {
    public:
        Holder(const std::string& path, Hold hold) : path_(path), hold_(hold) {
            if (hold == Hold::ReadOnly) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            else locked_ = file_.Open(path, platform::FileMode::ReadWrite) && file_.TryLockExclusive();
        }
        ~Holder() {
            if (hold_ == Hold::ReadOnly) fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
        }
        bool Holding() const { return hold_ == Hold::ReadOnly || locked_; }

    private:
        std::string path_;
        Hold hold_;
        platform::File file_;
        bool locked_ = false;
    };
};

TEST_P(UnwritableFileTest, IsNeitherReplacedNorUploadedAndTheSessionStillSucceeds) {
    StartServer();
    Put(a.root, "shared.txt", "first", kT1);
    SyncOk(a);
    SyncOk(b);
    // A has a newer version for B; B has a newer version of its own and a new file, both held.
    Put(a.root, "shared.txt", "newer from A", kT1 + 100);
    SyncOk(a);
    Put(b.root, "mine.txt", "held on B", kT1 + 50);
    const std::string shared = b.root + "/shared.txt";
    {
        Holder heldShared(shared, GetParam().hold);
        Holder heldMine(b.root + "/mine.txt", GetParam().hold);
        ASSERT_TRUE(heldShared.Holding() && heldMine.Holding());
        const RunResult r = RunOnce(b);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Both passes look at a held file that both lists hold, so it may be named twice.
        for (const char* name : {"shared.txt", "mine.txt"})
            EXPECT_NE(r.output.find(std::string("file is locked, will be skipped: RootFolder\\") + name), std::string::npos)
                << r.output;
    }
    EXPECT_EQ(ReadTree(b.root).at("shared.txt"), (TreeFile{"first", kT1}));
    EXPECT_FALSE(fs::exists(fs::path(ServerRoot()) / "mine.txt"));
    // Released, both move in the next session.
    SyncOk(b);
    EXPECT_EQ(ReadTree(b.root).at("shared.txt"), (TreeFile{"newer from A", kT1 + 100}));
    EXPECT_TRUE(fs::exists(fs::path(ServerRoot()) / "mine.txt"));
}

INSTANTIATE_TEST_SUITE_P(Holds, UnwritableFileTest,
                         ::testing::Values(HoldCase{"ReadOnly", Hold::ReadOnly}, HoldCase{"Locked", Hold::Locked}),
                         [](const ::testing::TestParamInfo<HoldCase>& test) { return std::string(test.param.name); });

// The slots and the limit of the plain protocol: a server without the batch transfers.
class TransferLimitsTest : public SyncFixture {
protected:
    TransferLimitsTest() { serverPeerFeatures = false; }
};

// 32 767 bytes still go inline; 32 768 and the three large files each take a parallel slot, the
// third large one waiting for one of the two slots to come free.
TEST_F(TransferLimitsTest, LargeFilesTravelThroughBothParallelSlotsAndSmallOnesInline) {
    StartServer();
    const std::size_t large = 1500000;
    Put(a.root, "edge/inline.bin", Bytes(32767, 'a'), kT1);
    Put(a.root, "edge/parallel.bin", Bytes(32768, 'b'), kT1 + 1);
    Put(a.root, "large/one.bin", Bytes(large, 'c'), kT1 + 2);
    Put(a.root, "large/two.bin", Bytes(large + 1, 'd'), kT1 + 3);
    Put(a.root, "large/three.bin", Bytes(large + 2, 'e'), kT1 + 4);
    const Tree expected = ReadTree(a.root);

    for (ClientSide* side : {&a, &b}) {
        const RunResult r = RunOnce(*side);
        ASSERT_EQ(r.exitCode, 0) << side->name << ":\n" << r.output;
        EXPECT_EQ(Count(r.output, "Opening parallel connection for file transfer, slot"), 4u) << r.output;
        EXPECT_EQ(Count(r.output, "Closing parallel connection for file transfer, slot"), 4u) << r.output;
        EXPECT_NE(r.output.find("Opening parallel connection for file transfer, slot 1"), std::string::npos) << r.output;
    }
    ExpectSameTrees(expected);
}

TEST_F(TransferLimitsTest, TwoHundredFiftyTransfersEndTheSessionAndTheNextCycleDoesTheRest) {
    StartServer();
    const int files = 253;
    for (int i = 0; i < files; ++i) Put(a.root, "many/f" + std::to_string(i) + ".txt", "file " + std::to_string(i), kT1 + i);
    const Tree expected = ReadTree(a.root);
    const std::string config = a.base + "/Config/";
    const std::string previousScan = config + "Scanresult_1_" + kProject + ".xml.old";

    const RunResult r = RunOnce(a);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::size_t second = r.output.find("Start scanning project '" + kProject + "'",
                                             r.output.find("Start scanning project '" + kProject + "'") + 1);
    ASSERT_NE(second, std::string::npos) << "no second cycle:\n" << r.output;
    EXPECT_EQ(Count(r.output.substr(0, second), "file transmitted"), 250u);
    EXPECT_EQ(Count(r.output.substr(second), "file transmitted"), 3u);
    EXPECT_EQ(Count(r.output, "Start scanning project"), 2u) << r.output;
    EXPECT_EQ(ReadTree(ServerRoot()), expected);
    // The session with fewer than 250 transfers succeeded and rotated the lists.
    EXPECT_TRUE(fs::exists(previousScan));
}

// One client with two projects that both have more than one session's worth of files.
class TwoProjectsTest : public SyncFixture {
protected:
    TwoProjectsTest() { serverPeerFeatures = false; }  // the limit belongs to the plain protocol

    const std::string second = "Second";
    const std::string secondRoot = work / "a-second-root";

    storage::ServerConfig ServerSettings() override {
        storage::ServerConfig c = SyncFixture::ServerSettings();
        c.projects.push_back({second, {{a.user, HashPassword(a.password, site), {}}}});
        return c;
    }
    void WriteTwoProjectConfig() const {
        WriteClientConfig(a, a.password);
        const std::string path = a.base + "/Config/QuilletClient.xml";
        std::string xml = quillet::test::TempFolder::Read(path);
        const std::string project2 = "  <Project2>\n" + Element("Projectname", second) + Element("Rootpath", secondRoot) +
                                     Element("Username", a.user) + Element("Userpassword", EncryptText(a.password, site)) +
                                     "  </Project2>\n";
        xml.insert(xml.find("</QuilletClient_Config>"), project2);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << xml;
    }
};

// The project whose session reached the limit lets the other, waiting one in before its own
// next session; neither finishes before the other has had its first turn.
TEST_F(TwoProjectsTest, AProjectWithMoreToDoYieldsToTheOtherWaitingProject) {
    const int files = sync::kTransferLimit + 1;
    for (int i = 0; i < files; ++i) {
        Put(a.root, "one/f" + std::to_string(i) + ".txt", "first " + std::to_string(i), kT1 + i);
        Put(secondRoot, "two/f" + std::to_string(i) + ".txt", "second " + std::to_string(i), kT1 + i);
    }
    const Tree expectedFirst = ReadTree(a.root), expectedSecond = ReadTree(secondRoot);
    StartServer();
    fs::create_directories(work / ("server/projects/" + second));
    WriteTwoProjectConfig();

    const RunResult r = RunOnce(a, true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The projects of the transmitted files, in order, as runs of one project: (name, count).
    std::vector<std::pair<std::string, int>> runs;
    for (std::size_t at = r.output.find("file transmitted"); at != std::string::npos;
         at = r.output.find("file transmitted", at + 1)) {
        const std::size_t lineStart = r.output.rfind('\n', at) + 1;
        const std::string line = r.output.substr(lineStart, at - lineStart);
        const std::string name = line.find("'" + second + "'") != std::string::npos ? second : kProject;
        if (runs.empty() || runs.back().first != name) runs.emplace_back(name, 0);
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 4u) << r.output;
    EXPECT_NE(runs[0].first, runs[1].first);
    EXPECT_EQ(runs[0].second, sync::kTransferLimit);
    EXPECT_EQ(runs[1].second, sync::kTransferLimit);
    EXPECT_EQ(runs[2], std::make_pair(runs[0].first, 1));
    EXPECT_EQ(runs[3], std::make_pair(runs[1].first, 1));
    EXPECT_EQ(ReadTree(ServerRoot()), expectedFirst);
    EXPECT_EQ(ReadTree(work / ("server/projects/" + second)), expectedSecond);
}

}  // namespace
}  // namespace quillet::integration
