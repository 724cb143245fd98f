// Short cases of sync faults seen under ordinary timing, each with the sound outcome expected:
// changes within one second, old times, type swaps, interrupted and overlapping sessions, and
// files cut to nothing.

#include "tests/integration/three_client_fixture.h"

#include <algorithm>
#include <functional>
#include <random>

namespace quillet::integration {
namespace {

constexpr std::int64_t kNanos = 1000000000;
constexpr std::int64_t kT1 = 1700000000;

class SyncFaultTest : public ThreeClientFixture {
protected:
    std::vector<ClientSide*> AB() { return {&a, &b}; }

    // A later moment of the same second as nanos (the same moment when nanos is its last one).
    static std::int64_t LaterInSameSecond(std::int64_t nanos) {
        const std::int64_t secondEnd = (nanos / kNanos + 1) * kNanos - 1;
        return std::min(nanos + kNanos / 3, secondEnd);
    }
    static std::string Text(const std::string& tag, std::size_t size) {
        std::string text = tag + ":";
        while (text.size() < size) text += static_cast<char>('a' + text.size() % 26);
        text.resize(size);
        return text;
    }
    std::string ServerBytes(const std::string& path) { return ReadTree(ServerRoot())[path].bytes; }
    std::string Bytes(const ClientSide& side, const std::string& path) { return ReadTree(side.root)[path].bytes; }

    void ExpectSettledInStep(const std::vector<ClientSide*>& sides) {
        const Settled settled = Settle(sides);
        EXPECT_TRUE(settled.quiet) << "not settled; failures:\n" << Joined(settled.failures);
        EXPECT_TRUE(Disagreements(sides).empty()) << Joined(Disagreements(sides));
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += "  " + line + "\n";
        return text;
    }
    void ExpectNoConflictCopies(const std::vector<ClientSide*>& sides) {
        const std::set<std::string> copies = ConflictCopies(sides);
        EXPECT_TRUE(copies.empty()) << copies.size() << " conflict copies, the first " << *copies.begin();
    }
    // Kills the side's --once run once ready() holds (polled); returns how many files its root then holds.
    std::size_t KillWhen(const ClientSide& side, const std::function<bool()>& ready) {
        auto child = StartOnce(side);
        if (!child) return 0;
        for (int poll = 0; poll < 30000 && child->Running() && !ready(); ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        child->Send(platform::ChildSignal::Kill);
        (void)Finish(side, child);
        return ReadTree(side.root).size();
    }
    static bool SaysChangedSinceScan(const RunResult& r, const std::string& name) {
        std::size_t at = 0;
        while ((at = r.output.find("changed since the scan", at)) != std::string::npos) {
            const std::size_t end = std::min(r.output.find('\n', at), r.output.size());
            if (r.output.substr(at, end - at).find(name) != std::string::npos) return true;
            at = end;
        }
        return false;
    }
};

TEST_F(SyncFaultTest, AnAppendWithinTheSecondOfTheLastUploadIsSent) {
    StartServer();
    Put(a.root, "f.txt", Text("first", 100), kT1);
    SyncOk(a);
    Append(a.root, "f.txt", Text("more", 60));
    ASSERT_TRUE(platform::SetModifiedTime(a.root + "/f.txt", LaterInSameSecond(kT1 * kNanos)));
    SyncOk(a);
    SyncOk(b);
    EXPECT_EQ(ServerBytes("f.txt").size(), 160u);
    EXPECT_EQ(Bytes(b, "f.txt").size(), 160u);
    EXPECT_EQ(Bytes(b, "f.txt"), Bytes(a, "f.txt"));
}

TEST_F(SyncFaultTest, TwoNewFilesOfOneNameAndOneSecondBothSurvive) {
    StartServer();
    const std::string fromA = Text("made on A", 300), fromB = Text("made on B", 200);
    Put(a.root, "same.txt", fromA, kT1);
    Put(b.root, "same.txt", fromB, kT1);
    ASSERT_TRUE(platform::SetModifiedTime(a.root + "/same.txt", kT1 * kNanos + kNanos / 5));
    ASSERT_TRUE(platform::SetModifiedTime(b.root + "/same.txt", kT1 * kNanos + kNanos / 2));
    SyncOk(a);
    SyncOk(b);
    ExpectSettledInStep(AB());
    const auto tree = Trees(AB()).at("server");
    std::multiset<std::string> contents;
    for (const auto& [path, bytes] : tree) contents.insert(bytes);
    EXPECT_EQ(contents, (std::multiset<std::string>{fromA, fromB}));
    EXPECT_TRUE(tree.contains("same.txt"));
    EXPECT_EQ(ConflictCopies(AB()).size(), 1u);
}

TEST_F(SyncFaultTest, AnEditWithinTheSecondOfItsDownloadIsSent) {
    StartServer();
    Put(a.root, "f.txt", Text("from A", 120), kT1);
    SyncOk(a);
    SyncOk(b);
    ASSERT_EQ(ModifiedNanos(b.root + "/f.txt"), kT1 * kNanos);
    const std::string edit = Text("edited on B", 120);  // the same size
    Write(b.root, "f.txt", edit);
    ASSERT_TRUE(platform::SetModifiedTime(b.root + "/f.txt", LaterInSameSecond(kT1 * kNanos)));
    SyncOk(b);
    SyncOk(a);
    EXPECT_EQ(ServerBytes("f.txt"), edit);
    EXPECT_EQ(Bytes(a, "f.txt"), edit);
}

TEST_F(SyncFaultTest, AOneSidedEditWithAnOldTimeIsUploadedAndNotUndone) {
    StartServer();
    Write(a.root, "f.txt", Text("synced", 150));
    SyncOk(a);
    SyncOk(b);
    const std::string edit = Text("copied in with cp -p", 90);
    Write(a.root, "f.txt", edit);
    ASSERT_TRUE(platform::SetModifiedTime(a.root + "/f.txt", NowNanos() - 10 * 86400 * kNanos));
    SyncOk(a);
    EXPECT_EQ(Bytes(a, "f.txt"), edit);
    SyncOk(b);
    EXPECT_EQ(ServerBytes("f.txt"), edit);
    EXPECT_EQ(Bytes(b, "f.txt"), edit);
}

// A swaps the type of one path; both clients sync, each session succeeding, and end with A's type.
class SyncFaultTypeSwapTest : public SyncFaultTest {
protected:
    using Change = std::function<void(const std::string& root)>;
    void SwapAndExpect(const Change& before, const Change& swap, const std::map<std::string, std::string>& expected,
                       const std::string& replaced) {
        StartServer();
        Put(a.root, "d/keep.txt", "keep", kT1);
        before(a.root);
        SyncOk(a);
        SyncOk(b);
        swap(a.root);
        const RunResult first = RunOnce(a);
        EXPECT_EQ(first.exitCode, 0) << FirstProblem(first.output);
        const RunResult second = RunOnce(b);
        EXPECT_EQ(second.exitCode, 0) << FirstProblem(second.output);
        ExpectSettledInStep(AB());
        for (const auto& [name, tree] : Trees(AB())) EXPECT_EQ(tree, expected) << "on " << name;
        EXPECT_TRUE(TrashContents().contains(replaced)) << "the replaced version is in no trash";
    }
};

TEST_F(SyncFaultTypeSwapTest, AFileReplacedByAFolderOfItsNameTravels) {
    SwapAndExpect([](const std::string& root) { Put(root, "d/x.txt", "old file x", kT1); },
                  [](const std::string& root) {
                      fs::remove(fs::path(root) / "d/x.txt");
                      Write(root, "d/x.txt/inner.txt", "inner now");
                  },
                  {{"d/keep.txt", "keep"}, {"d/x.txt/inner.txt", "inner now"}}, "old file x");
}

TEST_F(SyncFaultTypeSwapTest, AFolderReplacedByAFileOfItsNameTravels) {
    SwapAndExpect([](const std::string& root) { Put(root, "d/y/inner.txt", "old inner", kT1); },
                  [](const std::string& root) {
                      fs::remove_all(fs::path(root) / "d/y");
                      Write(root, "d/y", "file y now");
                  },
                  {{"d/keep.txt", "keep"}, {"d/y", "file y now"}}, "old inner");
}

TEST_F(SyncFaultTest, ADownloadKilledPartWayIsFinishedWithoutConflictCopies) {
    StartServer();
    Put(b.root, "start.txt", "start", kT1);
    SyncOk(b);
    SyncOk(a);
    constexpr int kFiles = 300;
    PutNumbered(b.root, 0, kFiles, kT1 + 10);
    SyncOk(b);

    const std::size_t arrived = KillWhen(a, [&] { return ReadTree(a.root).size() > 1; });
    ASSERT_LT(arrived, static_cast<std::size_t>(kFiles)) << "A's session ended before it could be interrupted";
    ASSERT_GT(arrived, 0u);

    SyncOk(a);
    ExpectSettledInStep(AB());
    EXPECT_EQ(ReadTree(a.root).size(), static_cast<std::size_t>(kFiles + 1));
    ExpectNoConflictCopies(AB());
}

// What the killed session downloaded is the server's, not new on A: deleted on B meanwhile, it is
// deleted on A too.
TEST_F(SyncFaultTest, AFileDownloadedByAKilledSessionAndThenDeletedElsewhereStaysDeleted) {
    StartServer();
    Put(b.root, "start.txt", "start", kT1);
    SyncOk(b);
    SyncOk(a);
    constexpr int kFiles = 300;
    PutNumbered(b.root, 0, kFiles, kT1 + 10);
    SyncOk(b);
    const std::size_t arrived = KillWhen(a, [&] { return ReadTree(a.root).size() > 1; });
    ASSERT_LT(arrived, static_cast<std::size_t>(kFiles)) << "A's session ended before it could be interrupted";
    std::string victim;
    for (const auto& [path, file] : ReadTree(a.root))
        if (path != "start.txt") victim = path;
    ASSERT_FALSE(victim.empty());
    fs::remove(fs::path(b.root) / victim);
    SyncOk(b);
    SyncOk(a);
    ExpectSettledInStep(AB());
    for (const auto& [name, tree] : Trees(AB())) EXPECT_FALSE(tree.contains(victim)) << victim << " came back on " << name;
}

// The files the killed session sent are A's own versions: changed again, they are no conflict.
TEST_F(SyncFaultTest, AnUploadKilledPartWayLeavesNoConflictWithItsOwnVersions) {
    StartServer();
    constexpr int kFiles = 300;
    PutNumbered(a.root, 0, kFiles, kT1);
    SyncOk(a);
    SyncOk(b);
    for (int i = 0; i < kFiles; ++i) Put(a.root, NumberedPath(i), "second version " + std::to_string(i), kT1 + 100);
    const auto sent = [&] {
        std::size_t n = 0;
        for (const auto& [path, file] : ReadTree(ServerRoot())) n += file.bytes.starts_with("second") ? 1 : 0;
        return n;
    };
    (void)KillWhen(a, [&] { return sent() > 0; });
    const std::size_t arrived = sent();
    ASSERT_LT(arrived, static_cast<std::size_t>(kFiles)) << "A's session ended before it could be interrupted";
    ASSERT_GT(arrived, 0u);

    for (int i = 0; i < kFiles; ++i) Put(a.root, NumberedPath(i), "third version " + std::to_string(i) + " on A", kT1 + 200);
    SyncOk(a);
    ExpectSettledInStep(AB());
    ExpectNoConflictCopies(AB());
    EXPECT_EQ(Bytes(b, NumberedPath(7)), "third version 7 on A");
}

// B deletes a file and syncs while C's session, busy uploading a large file, is still running;
// C's next session must not bring the file back.
TEST_F(SyncFaultTest, ADeletionDuringAnotherSessionIsNotUndoneByIt) {
    // C's upload is held to a pace that outlasts B's whole session, on any machine.
    c.general = {{"MaxUploadKiBps", "512"}};
    StartServer();
    PutNumbered(a.root, 0, 12, kT1);
    SyncOk(a);
    SyncOk(b);
    SyncOk(c);
    // Incompressible, so about four seconds at C's pace.
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> words(std::size_t{1} << 18);
    for (std::uint64_t& word : words) word = random();
    Write(c.root, "large.bin", std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(std::uint64_t)));
    auto session = StartOnce(c);
    ASSERT_TRUE(session);
    // C has its server list once it has received the first file of the session.
    (void)WaitForOutput(session, work / (c.name + ".out"), "File received");
    const std::string victim = NumberedPath(5);
    fs::remove(fs::path(b.root) / victim);
    SyncOk(b);
    const bool overlapped = session->Running() && !fs::exists(fs::path(ServerRoot()) / "large.bin");
    const RunResult ended = Finish(c, session);
    EXPECT_EQ(ended.exitCode, 0) << FirstProblem(ended.output);
    ASSERT_TRUE(overlapped) << "C's session never outlasted B's";
    SyncOk(c);
    ExpectSettledInStep({&a, &b, &c});
    for (const auto& [name, tree] : Trees({&a, &b, &c}))
        EXPECT_FALSE(tree.contains(victim)) << victim << " came back on " << name;
}

// Sent as an empty file, or left alone with a warning that names it: never deleted elsewhere.
TEST_F(SyncFaultTest, AFileCutToNothingIsNotDeletedElsewhere) {
    StartServer();
    Put(a.root, "f.txt", Text("content", 80), kT1);
    Put(a.root, "g.txt", "stays", kT1);
    SyncOk(a);
    SyncOk(b);
    fs::resize_file(fs::path(a.root) / "f.txt", 0);
    const std::vector<RunResult> runs = {RunOnce(a), RunOnce(b), RunOnce(a)};
    const auto trees = Trees(AB());
    for (const auto& [name, tree] : trees) EXPECT_TRUE(tree.contains("f.txt")) << "f.txt deleted on " << name;
    if (trees.at("server").contains("f.txt") && !trees.at("server").at("f.txt").empty())
        EXPECT_NE(runs[0].output.find("f.txt"), std::string::npos) << "the emptied f.txt was neither sent nor named";
    else
        EXPECT_EQ(Bytes(b, "f.txt"), "");
    for (const RunResult& r : runs) EXPECT_FALSE(SaysChangedSinceScan(r, "f.txt")) << FirstProblem(r.output);
}

TEST_F(SyncFaultTest, AnEmptyLocalFileIsNotTakenForAFileChangedSinceTheScan) {
    StartServer();
    Put(a.root, "g.txt", Text("from A", 50), kT1);
    SyncOk(a);
    Put(b.root, "g.txt", "", kT1 + 5);
    for (int run = 0; run < 2; ++run) {
        const RunResult r = RunOnce(b);
        EXPECT_FALSE(SaysChangedSinceScan(r, "g.txt")) << "run " << run << ": " << FirstProblem(r.output);
    }
}

}  // namespace
}  // namespace quillet::integration
