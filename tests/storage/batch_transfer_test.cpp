// Batch transfers against a real server: files stored and fetched byte for byte, the rules of a
// single upload kept, a file whose digest fails never stored, and a batch cut off at any point
// leaving only whole files under their names.

#include "platform/file_system.h"
#include "protocol/batch_start.h"
#include "protocol/batch_transfer.h"
#include "protocol/batch_window.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/transfer_paths.h"
#include "server_fixture.h"
#include "tests/support/batch_driver.h"
#include "tests/support/zstd_frames.h"
#include "shared/md5.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::storage::test {
namespace {

namespace batch = protocol::batch;
using batch::FileResult;

constexpr std::int64_t kUnixSeconds = 1700000000;
constexpr std::int64_t kWindowsTime = (kUnixSeconds + 11644473600LL) * 10000000LL;

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

using quillet::test::Digest;
using quillet::test::HandDrivenBatch;

class BatchTransferTest : public ServerFixture {
protected:
    std::unique_ptr<protocol::ServerConnection> Fast(const std::string& user = "anna", const std::string& password = "secret",
                                                     std::uint32_t announced = protocol::feature::kAllKnown) {
        auto c = Client();
        c->session.announceFeatures = announced;
        EXPECT_TRUE(Open(*c, user, password));
        EXPECT_TRUE(protocol::BatchTransferInForce(*c));
        return c;
    }
    static std::string Local(const std::string& root, const std::string& folder, const std::string& name) {
        std::string rel = folder == "RootFolder" ? "" : folder + "/";
        for (auto& ch : rel)
            if (ch == '\\') ch = '/';
        return root + "/" + rel + name;
    }
    // Every regular file below the project on the server, by relative path, with its bytes.
    std::map<std::string, std::string> ServerFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(ServerRoot()))
            if (e.is_regular_file())
                files[std::filesystem::relative(e.path(), ServerRoot()).generic_string()] = ReadFile(e.path().string());
        return files;
    }
};

struct Content {
    const char* folder;
    const char* name;
    std::string bytes;
};

TEST_F(BatchTransferTest, FilesGoUpAndComeBackByteForByteWithTheirTimes) {
    StartServer();
    std::string text;
    while (text.size() < 600000) text += "a line of text, " + std::to_string(text.size()) + "\n";
    const std::vector<Content> contents = {
        {"RootFolder", "empty.txt", ""},
        {"RootFolder", "small.txt", "hello"},
        {"Text\\Deep", "long.log", text},                     // zstd, many chunks
        {"Noise", "random.bin", Noise(300000, 1)},            // raw: zstd does not shrink it
        {"Noise", "exactly-a-chunk.bin", Noise(batch::kChunkSize, 2)},
    };
    std::vector<protocol::BatchPutItem> puts;
    for (const Content& k : contents) {
        WriteFile(Local(clientRoot.Path(), k.folder, k.name), k.bytes);
        puts.push_back({k.folder, k.name, kWindowsTime, static_cast<std::int64_t>(k.bytes.size()), {}});
    }
    auto c = Fast();
    const auto stored = protocol::PutBatch(*c, puts);
    ASSERT_EQ(stored, std::vector<FileResult>(contents.size(), FileResult::Stored));
    for (const Content& k : contents) {
        SCOPED_TRACE(k.name);
        const std::string onServer = Local(ServerRoot(), k.folder, k.name);
        EXPECT_EQ(ReadFile(onServer), k.bytes);
        EXPECT_EQ(platform::StatusOf(onServer)->modifiedUnixNanos, kUnixSeconds * 1000000000LL);
    }

    // Fetched into a fresh root, each into its list entry's time.
    quillet::test::TempFolder other;
    c->identity.projectRoot = other.Path();
    std::vector<protocol::BatchGetItem> gets;
    for (const Content& k : contents) {
        std::filesystem::create_directories(std::filesystem::path(Local(other.Path(), k.folder, k.name)).parent_path());
        gets.push_back({k.folder, k.name, k.name, static_cast<std::int64_t>(k.bytes.size()), kWindowsTime + 10000000, {}});
    }
    const auto fetched = protocol::GetBatch(*c, gets, 0);
    ASSERT_EQ(fetched, std::vector<FileResult>(contents.size(), FileResult::Stored));
    for (const Content& k : contents) {
        SCOPED_TRACE(k.name);
        const std::string local = Local(other.Path(), k.folder, k.name);
        EXPECT_EQ(ReadFile(local), k.bytes);
        EXPECT_EQ(platform::StatusOf(local)->modifiedUnixNanos, (kUnixSeconds + 1) * 1000000000LL);
    }
    // The session goes on in the plain protocol after both batches; every stored file counted
    // as a change of the data folder.
    ASSERT_TRUE(protocol::GetExternalIP(*c));
    ASSERT_TRUE(c->session.peerAnswer && c->session.peerAnswer->generation);
    EXPECT_EQ(c->session.peerAnswer->generation->counter, contents.size());
}

// Several groups: each is made durable and confirmed while the next one arrives.
TEST_F(BatchTransferTest, ABatchOfSeveralGroupsIsStoredWhole) {
    StartServer();
    std::vector<protocol::BatchPutItem> puts;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 700; ++i) {
        const std::string folder = "Many\\f" + std::to_string(i % 7);
        const std::string name = "file-" + std::to_string(i) + ".txt";
        const std::string bytes = "content of file " + std::to_string(i) + "\n";
        WriteFile(Local(clientRoot.Path(), folder, name), bytes);
        puts.push_back({folder, name, kWindowsTime, static_cast<std::int64_t>(bytes.size()), {}});
        expected["Many/f" + std::to_string(i % 7) + "/" + name] = bytes;
    }
    auto c = Fast();
    ASSERT_EQ(protocol::PutBatch(*c, puts), std::vector<FileResult>(puts.size(), FileResult::Stored));
    EXPECT_EQ(ServerFiles(), expected);
    ASSERT_TRUE(protocol::GetExternalIP(*c));
    ASSERT_TRUE(c->session.peerAnswer && c->session.peerAnswer->generation);
    EXPECT_EQ(c->session.peerAnswer->generation->counter, puts.size());
}

TEST_F(BatchTransferTest, TheRulesOfASingleTransferHoldForEachFile) {
    StartServer();
    WriteFile(Local(ServerRoot(), "RootFolder", "kept.txt"), "old version");
    WriteFile(Local(ServerRoot(), "RootFolder", "grown.txt"), "larger than its list entry");
    WriteFile(Local(clientRoot.Path(), "RootFolder", "kept.txt"), "new version");
    WriteFile(Local(clientRoot.Path(), "Archive", "locked.txt"), "bob may not write here");
    WriteFile(Local(clientRoot.Path(), "RootFolder", "changed.txt"), "changed after the scan");
    auto c = Fast("bob", "bobpw");
    // The missing file never leaves the client; the files after it go on.
    const std::vector<protocol::BatchPutItem> puts = {
        {"RootFolder", "missing.txt", kWindowsTime, 5, {}},
        {"RootFolder", "kept.txt", kWindowsTime, 11, {}},
        {"Archive", "locked.txt", kWindowsTime, 22, {}},
        {"RootFolder", "changed.txt", kWindowsTime, 22, [] { return false; }},
    };
    EXPECT_EQ(protocol::PutBatch(*c, puts), (std::vector<FileResult>{FileResult::Failed, FileResult::Stored,
                                                                     FileResult::NoWriteAccess, FileResult::Dropped}));
    EXPECT_EQ(ReadFile(Local(ServerRoot(), "RootFolder", "kept.txt")), "new version");
    EXPECT_FALSE(platform::Exists(Local(ServerRoot(), "Archive", "locked.txt")));
    EXPECT_FALSE(platform::Exists(Local(ServerRoot(), "RootFolder", "changed.txt")));
    // The replaced version is in the trash.
    bool inTrash = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data / ("trash/" + kProject)))
        inTrash = inTrash || (e.is_regular_file() && ReadFile(e.path().string()) == "old version");
    EXPECT_TRUE(inTrash);

    // A download is bound by its list entry's size; one the caller may not place is not placed.
    const std::vector<protocol::BatchGetItem> gets = {
        {"RootFolder", "grown.txt", "grown.txt", 5, kWindowsTime, {}},
        {"RootFolder", "nowhere.txt", "nowhere.txt", 5, kWindowsTime, {}},
        {"RootFolder", "kept.txt", "kept.txt", 11, kWindowsTime, [] { return false; }},
    };
    WriteFile(Local(clientRoot.Path(), "RootFolder", "kept.txt"), "local edit");
    EXPECT_EQ(protocol::GetBatch(*c, gets, 0),
              (std::vector<FileResult>{FileResult::TooLarge, FileResult::NotFound, FileResult::Failed}));
    // Each file the server did not send is named with the reason: the session's own failure names none.
    EXPECT_TRUE(sink.Logged("'RootFolder\\nowhere.txt' " + messages[139])) << ::testing::PrintToString(sink.Logs());
    EXPECT_TRUE(sink.Logged("'RootFolder\\grown.txt'")) << ::testing::PrintToString(sink.Logs());
    EXPECT_FALSE(platform::Exists(Local(clientRoot.Path(), "RootFolder", "grown.txt")));
    EXPECT_EQ(ReadFile(Local(clientRoot.Path(), "RootFolder", "kept.txt")), "local edit");
}

TEST_F(BatchTransferTest, AServerThatWasNotAskedForTheFeatureRefusesABatch) {
    StartServer();
    auto c = LoggedIn();  // announces nothing
    EXPECT_FALSE(protocol::BatchTransferInForce(*c));
    const std::array<std::uint8_t, 8> nonce{};
    const std::size_t length = protocol::BuildShortFrame(protocol::command::kBatchPut, nonce, c->session.transmit);
    std::size_t received = 0;
    const protocol::CommandSpec spec{
        .name = "BatchPut", .code = protocol::command::kBatchPut, .sendCount = length, .replyCount = 7};
    ASSERT_TRUE(protocol::ExchangeCommand(*c, *c->session.socket, spec, received));
    EXPECT_EQ(protocol::ReplyCode(*c, received), protocol::status::kFailed);
}

TEST_F(BatchTransferTest, AFileThatFailsItsDigestIsNotStored) {
    StartServer();
    auto c = Fast();
    HandDrivenBatch b(*c);
    ASSERT_TRUE(b.started);
    const std::string bytes = "the bytes as sent";
    ASSERT_TRUE(b.Head(0, "wrong.txt", bytes.size()));
    ASSERT_TRUE(b.Data(bytes));
    ASSERT_TRUE(b.End(Digest("other bytes")));
    ASSERT_TRUE(b.File(1, "right.txt", bytes));
    // More bytes than the head announced are no better.
    ASSERT_TRUE(b.Head(2, "longer.txt", 4));
    ASSERT_TRUE(b.Data(bytes));
    ASSERT_TRUE(b.End(Digest(bytes)));
    ASSERT_TRUE(b.Finish());
    EXPECT_EQ(b.ResultOf(0), FileResult::DigestMismatch);
    EXPECT_EQ(ServerFiles(), (std::map<std::string, std::string>{{"right.txt", bytes}}));
}

// The server holds what a client asks for ahead of the file it sends, up to the bound a client
// keeps to: a peer that asks further ahead while it holds back its acknowledgements loses the
// connection instead of having its requests pile up in the server.
// A batch download of more files than either window holds: the client keeps to the bound that
// the server answered, with the wide window and without it, and every file arrives. The first
// file fills the server's data window, so that it reads every request sent ahead meanwhile.
TEST_F(BatchTransferTest, ABatchDownloadBeyondTheWindowKeepsToTheBoundTheServerAnswered) {
    StartServer();
    const std::size_t files = batch::kWideRequestsAhead + batch::kRequestsAhead + 7;
    const std::string large = Noise(batch::kWindowBytes + 512 * 1024, 9);
    WriteFile(Local(ServerRoot(), "Many", "f0.txt"), large);
    for (std::size_t i = 1; i < files; ++i)
        WriteFile(Local(ServerRoot(), "Many", "f" + std::to_string(i) + ".txt"), "file " + std::to_string(i));
    for (const std::uint32_t announced :
         {protocol::feature::kAllKnown & ~protocol::feature::kWideGetWindow, protocol::feature::kAllKnown}) {
        SCOPED_TRACE(announced);
        quillet::test::TempFolder root;
        auto c = Fast("anna", "secret", announced);
        c->identity.projectRoot = root.Path();
        std::filesystem::create_directories(root.Path() + "/Many");
        std::vector<protocol::BatchGetItem> gets;
        for (std::size_t i = 0; i < files; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            gets.push_back({"Many", name, name, i == 0 ? static_cast<std::int64_t>(large.size()) : 100, kWindowsTime, {}});
        }
        ASSERT_EQ(protocol::GetBatch(*c, gets, 0), std::vector<FileResult>(files, FileResult::Stored));
        EXPECT_EQ(ReadFile(Local(root.Path(), "Many", "f0.txt")), large);
        EXPECT_EQ(ReadFile(Local(root.Path(), "Many", "f" + std::to_string(files - 1) + ".txt")),
                  "file " + std::to_string(files - 1));
    }
}

// Without the wide window a client keeps the old bound; with it, the server takes more and still
// refuses one file beyond.
TEST_F(BatchTransferTest, AClientAskingFurtherAheadThanItMayLosesTheBatch) {
    const std::string large = Noise(batch::kWindowBytes + 512 * 1024, 5);  // fills the window: no answer yet
    constexpr std::uint32_t kNarrow = protocol::feature::kAllKnown & ~protocol::feature::kWideGetWindow;
    const struct {
        std::uint32_t announced;
        std::uint32_t requests;  // the large file first, then files the server does not have
        bool served;
    } cases[] = {
        {kNarrow, batch::kRequestsAhead, true},
        {kNarrow, batch::kRequestsAhead + 1, false},
        {protocol::feature::kAllKnown, batch::kWideRequestsAhead, true},
        {protocol::feature::kAllKnown, batch::kWideRequestsAhead + 1, false},
    };
    StartServer();
    WriteFile(Local(ServerRoot(), "RootFolder", "large.bin"), large);
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.announced << " " << k.requests);
        auto c = Fast("anna", "secret", k.announced);
        EXPECT_EQ(protocol::WideGetWindowInForce(*c), k.announced == protocol::feature::kAllKnown);
        HandDrivenBatch b(*c, protocol::command::kBatchGet);
        ASSERT_TRUE(b.started);
        ASSERT_TRUE(b.Get(0, "large.bin", static_cast<std::int64_t>(large.size())));
        for (std::uint32_t i = 1; i < k.requests; ++i) ASSERT_TRUE(b.Get(i, "missing-" + std::to_string(i), 100));
        ASSERT_TRUE(b.Finish());
        // Only now is the window acknowledged, frame by frame.
        std::uint32_t dataFrames = 0, answered = 0;
        bool ended = false, broken = false;
        for (int i = 0; i < 10000 && !ended && !broken; ++i) {
            batch::Frame frame;
            const batch::Arrival r = b.Next(frame, 5000);
            broken = r != batch::Arrival::Frame;
            if (broken) break;
            // A server that drops the batch may have reset the connection before this
            // acknowledgement goes out (Windows reports that at once): the batch is broken.
            if (frame.type == batch::Type::Data && !b.Ack(++dataFrames)) {
                broken = true;
                break;
            }
            answered += frame.type == batch::Type::FileEnd || frame.type == batch::Type::Result ? 1 : 0;
            ended = frame.type == batch::Type::BatchEnd;
        }
        EXPECT_EQ(ended, k.served);
        EXPECT_EQ(broken, !k.served);
        if (k.served) {
            EXPECT_EQ(answered, k.requests);
            EXPECT_TRUE(protocol::GetExternalIP(*c));
        } else {
            EXPECT_EQ(answered, 0u);
        }
    }
}

// A zstd frame may ask its decoder for a window of up to 2^41 bytes; the server provides no
// more than our encoder uses and no more than the declared size needs, and refuses the file
// otherwise.
// A window beyond the encoder's largest would let one stream hold up to 2^27 bytes.
TEST_F(BatchTransferTest, AZstdFrameAskingForALargerWindowThanTheEncodersIsRefused) {
    constexpr std::size_t kMiB = 1024 * 1024;
    const struct {
        const char* what;
        int windowLog;
        std::size_t size;
        FileResult result;
    } cases[] = {
        {"the window the size needs", 12, 3000, FileResult::Stored},
        {"a window larger than the file, as earlier encoders made it", 19, 3000, FileResult::Stored},
        {"the encoder's largest window", 19, kMiB, FileResult::Stored},
        {"a window beyond the encoder's", 20, kMiB, FileResult::DigestMismatch},
        {"the largest window zstd decodes by default", 27, kMiB, FileResult::DigestMismatch},
    };
    StartServer();
    auto c = Fast();
    HandDrivenBatch b(*c);
    ASSERT_TRUE(b.started);
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const auto& k = cases[i];
        const std::vector<std::uint8_t> frame = quillet::test::RleZstdFrame(k.windowLog, k.size, 'z');
        ASSERT_TRUE(b.Head(i, "window-" + std::to_string(i) + ".bin", k.size, batch::Codec::Zstd));
        ASSERT_TRUE(b.Data(std::string(frame.begin(), frame.end())));
        ASSERT_TRUE(b.End(Digest(std::string(k.size, 'z'))));
    }
    ASSERT_TRUE(b.Finish());
    const auto results = b.Results();
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(results.contains(i));
        EXPECT_EQ(results.at(i), cases[i].result);
        EXPECT_EQ(platform::Exists(Local(ServerRoot(), "RootFolder", "window-" + std::to_string(i) + ".bin")),
                  cases[i].result == FileResult::Stored);
    }
}

// Counter blocks are made of the batch's nonce: a nonce that came twice under one session key
// would repeat a key stream, whichever way the batches go. A new session key starts afresh.
TEST_F(BatchTransferTest, ABatchNonceIsTakenOncePerSessionKey) {
    const batch::Nonce first{1, 2, 3, 4, 5, 6, 7, 8}, second{8, 7, 6, 5, 4, 3, 2, 1};
    const struct {
        const char* what;
        std::uint8_t code;
        const batch::Nonce& nonce;
        bool newSession;  // log in anew before this batch
        bool accepted;
    } cases[] = {
        {"a first put", protocol::command::kBatchPut, first, false, true},
        {"a put with its nonce", protocol::command::kBatchPut, first, false, false},
        {"a get with its nonce", protocol::command::kBatchGet, first, false, false},
        {"a get with another nonce", protocol::command::kBatchGet, second, false, true},
        {"a put with that one", protocol::command::kBatchPut, second, false, false},
        {"the first nonce in a new session", protocol::command::kBatchPut, first, true, true},
    };
    StartServer();
    auto c = Fast();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.newSession) {
            protocol::Logout(*c, protocol::ProjectLink{}, protocol::SessionRole::Main);
            c = Fast();
        }
        HandDrivenBatch b(*c, k.code, k.nonce);
        EXPECT_EQ(b.started, k.accepted);
        if (b.started) {
            ASSERT_TRUE(b.Finish());
            EXPECT_TRUE(b.Results().empty());
        }
        // A refused batch leaves the session as it was.
        EXPECT_TRUE(protocol::GetExternalIP(*c));
    }
}

enum class CutOff { ConnectionClosedMidFile, ConnectionClosedBetweenFiles, ServerStoppedMidFile, ClosedBehindAFullGroup };

TEST_F(BatchTransferTest, ABatchCutOffLeavesOnlyWholeFilesUnderTheirNames) {
    const std::string first = Noise(200000, 3), second = Noise(300000, 4);
    for (const CutOff cut : {CutOff::ConnectionClosedMidFile, CutOff::ConnectionClosedBetweenFiles,
                             CutOff::ServerStoppedMidFile, CutOff::ClosedBehindAFullGroup}) {
        SCOPED_TRACE(static_cast<int>(cut));
        std::filesystem::remove_all(ServerRoot());
        StartServer();
        // Whole files sent before the cut; the full group among them is being committed while
        // the rest arrive.
        std::map<std::string, std::string> whole;
        {
            auto c = Fast();
            HandDrivenBatch b(*c);
            ASSERT_TRUE(b.started);
            std::uint32_t index = 0, frames = 0;
            for (; cut == CutOff::ClosedBehindAFullGroup && index < 300; ++index, ++frames) {
                const std::string name = "small-" + std::to_string(index) + ".txt";
                whole[name] = "small file " + std::to_string(index);
                ASSERT_TRUE(b.File(index, name, whole[name]));
            }
            ASSERT_TRUE(b.File(index++, "first.bin", first));
            whole["first.bin"] = first;
            frames += 2;
            if (cut != CutOff::ConnectionClosedBetweenFiles) {
                ASSERT_TRUE(b.Head(index, "second.bin", second.size()));
                ASSERT_TRUE(b.Data(second.substr(0, 100000)));
                ++frames;
            }
            // What was sent is on the server's side before the cut, or there would be nothing to cut.
            ASSERT_TRUE(b.Acknowledged(frames));
            if (cut == CutOff::ServerStoppedMidFile) {
                StopServer();
            } else {
                c->session.socket->Close();
            }
        }
        if (server) WaitForIdleServer();
        const auto files = ServerFiles();
        EXPECT_FALSE(files.contains("second.bin"));
        for (const auto& [name, bytes] : files) EXPECT_TRUE(whole.contains(name) && bytes == whole[name]) << name;
        if (cut == CutOff::ClosedBehindAFullGroup) {
            EXPECT_EQ(files, whole);
        }
        StopServer();
    }
}

}  // namespace
}  // namespace quillet::storage::test
