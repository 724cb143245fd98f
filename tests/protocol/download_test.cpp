#include "protocol/download.h"
#include "protocol/frames.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>

namespace quillet::protocol {
namespace {

using test::Notice;
using test::Bytes;
using test::PeerLink;
using test::ReplyFrame;
using test::ScriptedPeer;

constexpr std::int64_t kUnixSeconds = 1700000000;
constexpr std::int64_t kFileTime = (kUnixSeconds + 11644473600LL) * 10000000LL;

// Splits bytes into the chunks of download blocks.
std::vector<Bytes> Chunks(const Bytes& bytes) {
    std::vector<Bytes> out;
    for (std::size_t at = 0; at < bytes.size(); at += kChunkDataMax) {
        const std::size_t n = std::min(kChunkDataMax, bytes.size() - at);
        out.emplace_back(bytes.begin() + at, bytes.begin() + at + n);
    }
    return out;
}

class DownloadTest : public test::ProtocolFixture {
protected:
    // The server's side up to "ready": the prepare request (kept) and the ready answer.
    static void PrepareAndReady(PeerLink& link, ScriptedPeer& self, const std::string& digest) {
        self.Keep(link.ReadRequest());
        link.Write(test::Status(0x22, 0x55, 0x33));
        if (link.ReadRequest() != Bytes(frames::kFileReadyForTx.begin(), frames::kFileReadyForTx.end()))
            self.Note("no FileReadyForTX");
        link.Write(test::FileReadyReply(digest));
    }

    // The B bytes of the "Receive File" requests the peer kept after the prepare request.
    static std::vector<std::uint8_t> ReceiveRequests(ScriptedPeer& peer) {
        std::vector<std::uint8_t> out;
        const auto all = peer.Received();
        for (std::size_t i = 1; i < all.size(); ++i) {
            const Bytes& r = all[i];
            if (r.size() == 6 && r[2] == 0x31) out.push_back(r[4]);
            else out.push_back(0);  // anything else is wrong
        }
        return out;
    }

    std::string Target() { return root / "Docs/report.txt"; }
};

TEST_F(DownloadTest, FileArrivesThroughPreparingFramesAndIsPlacedWithItsTime) {
    const std::string content = test::NoiseText(100000);  // two blocks once packed
    const Bytes zip = test::Packed(scratch, content);
    const auto chunks = Chunks(zip);
    ASSERT_EQ(chunks.size(), 2u);
    const std::string digest = CMD5().HashBytes(content.data(), content.size());
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        PrepareAndReady(link, self, digest);
        for (std::size_t i = 0; i <= chunks.size(); ++i) {
            self.Keep(link.ReadRequest());
            if (i == 0) {
                // Still preparing, twice: the client must wait without asking again.
                link.Write(ReplyFrame(0x30, {}));
                if (!link.Quiet(100)) self.Note("request sent again after a 0x30 frame");
                link.Write(ReplyFrame(0x30, {0x01}));
            }
            link.Write(i < chunks.size() ? test::DownloadBlock(test::kSessionKey, chunks[i])
                                         : Bytes(kDownloadEnd.begin(), kDownloadEnd.end()));
        }
    });
    auto c = Connected(peer);
    std::filesystem::create_directories(root / "Docs");
    ASSERT_TRUE(DownloadFile(*c, {.folder = "Docs",
                                  .name = "report.txt",
                                  .size = static_cast<std::int64_t>(content.size()),
                                  .time = kFileTime}));
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty()) << peer.Notes().front();
    EXPECT_EQ(quillet::test::TempFolder::Read(Target()), content);
    const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(Target()));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count(),
              kUnixSeconds);
    EXPECT_EQ(ReceiveRequests(peer), (std::vector<std::uint8_t>{0xAA, 0xAA, 0xAA}));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(sink.Logged("Project 'Alpha', File received 'Docs\\report.txt' success"));
    EXPECT_EQ(sink.Count(Notice::Info), 1);

    // The request: a 512-byte long frame whose body names the file and carries the file key.
    const Bytes prepare = peer.Received().at(0);
    ASSERT_EQ(prepare.size(), kLongFrameSize);
    const std::size_t p = (prepare[4] << 8) | prepare[5];
    EXPECT_EQ(prepare[3], p & 0xFF);
    const std::string text = "Docsreport.txt";
    const Bytes body = test::LongFrameBody(test::kSessionKey, prepare, 20 + text.size() + 1);
    ASSERT_EQ(body.size(), 20 + text.size() + 1);
    EXPECT_EQ(body[0], 4);
    EXPECT_EQ(body[1], 10);
    EXPECT_EQ(body[2], text.size());
    EXPECT_EQ(body[3], 0xCC);
    EXPECT_TRUE(std::equal(c->transfer.fileKey.begin(), c->transfer.fileKey.end(), body.begin() + 4));
    EXPECT_EQ(std::string(body.begin() + 20, body.begin() + 20 + text.size()), text);
    // The zero after the body is not masked: unmasked it reads as the mask byte itself.
    CRijndael cipher;
    cipher.SetKey(test::kSessionKey.data(), 16, 16);
    Bytes plain(p + 1);
    std::size_t plainLength = 0;
    cipher.DecryptBuffer(prepare.data() + 6, p, plain.data(), plainLength);
    EXPECT_EQ(plain[1 + 20 + text.size()], 0);
}

TEST_F(DownloadTest, ADigestMismatchAsksForTheSameBlockAgain) {
    const std::string content = "the quarterly report";
    const Bytes zip = test::Packed(scratch, content);
    const std::string digest = CMD5().HashBytes(content.data(), content.size());
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        PrepareAndReady(link, self, digest);
        self.Keep(link.ReadRequest());
        link.Write(test::DownloadBlock(test::kSessionKey, zip, true));
        self.Keep(link.ReadRequest());
        link.Write(test::DownloadBlock(test::kSessionKey, zip));
        self.Keep(link.ReadRequest());
        link.Write(Bytes(kDownloadEnd.begin(), kDownloadEnd.end()));
    });
    auto c = Connected(peer);
    ASSERT_TRUE(DownloadFile(*c, {.folder = "RootFolder", .name = "report.txt", .size = 20, .time = kFileTime}));
    peer.Join();
    EXPECT_EQ(ReceiveRequests(peer), (std::vector<std::uint8_t>{0xAA, 0xCC, 0xAA}));
    EXPECT_EQ(quillet::test::TempFolder::Read(root / "report.txt"), content);
}

TEST_F(DownloadTest, ABlockThatArrivesLateIsThrownAwayBeforeTheRepeat) {
    // Where the server's block breaks off before its pause, longer than the block time-out: at
    // once (all of it late), inside the header, after the header, inside the cipher area.
    const std::size_t splits[] = {0, 2, 7, 30000};
    const std::string content = "the quarterly report";
    const Bytes zip = test::Packed(scratch, content);
    const std::string digest = CMD5().HashBytes(content.data(), content.size());
    const Bytes block = test::DownloadBlock(test::kSessionKey, zip);
    for (const std::size_t split : splits) {
        ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
            PrepareAndReady(link, self, digest);
            self.Keep(link.ReadRequest());
            link.Write(Bytes(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(split)));
            PeerLink::Pause(timing.blockHeaderTimeoutMs * 3 / 2);
            link.Write(Bytes(block.begin() + static_cast<std::ptrdiff_t>(split), block.end()));
            self.Keep(link.ReadRequest());
            link.Write(block);
            self.Keep(link.ReadRequest());
            link.Write(Bytes(kDownloadEnd.begin(), kDownloadEnd.end()));
            // A late block read as the answer to the repeat would leave the client one answer
            // behind, asking once more.
            if (!link.Quiet(200)) self.Note("a request after the end of the file");
        });
        auto c = Connected(peer);
        EXPECT_TRUE(DownloadFile(*c, {.folder = "RootFolder", .name = "report.txt", .size = 20, .time = kFileTime}))
            << "split at " << split;
        peer.Join();
        EXPECT_TRUE(peer.Notes().empty()) << "split at " << split;
        EXPECT_EQ(ReceiveRequests(peer), (std::vector<std::uint8_t>{0xAA, 0xCC, 0xAA}))
            << "split at " << split;
        EXPECT_EQ(quillet::test::TempFolder::Read(root / "report.txt"), content) << "split at " << split;
        std::filesystem::remove(root / "report.txt");
    }
}

struct FailedDownloadCase {
    const char* name;
    // The server's side after "ready".
    std::function<void(PeerLink&, ScriptedPeer&, const Bytes& zip)> blocks;
    std::vector<std::uint8_t> requests;  // the B bytes the client sent
    const char* warning;                 // a log line the failure leaves, or ""
};

TEST_F(DownloadTest, DownloadsThatCannotCompleteLeaveNoFileBehind) {
    const FailedDownloadCase cases[] = {
        {"three digest mismatches",
         [](PeerLink& link, ScriptedPeer& self, const Bytes& zip) {
             for (int i = 0; i < 3; ++i) {
                 self.Keep(link.ReadRequest());
                 link.Write(test::DownloadBlock(test::kSessionKey, Chunks(zip)[0], true));
             }
         },
         {0xAA, 0xCC, 0xCC},
         ""},
        {"the server ends at once: an empty archive cannot be unpacked",
         [](PeerLink& link, ScriptedPeer& self, const Bytes&) {
             self.Keep(link.ReadRequest());
             link.Write(Bytes(kDownloadEnd.begin(), kDownloadEnd.end()));
         },
         {0xAA},
         "RX file transmission error, file will be discarded"},
        {"the peer closes after the first block",
         [](PeerLink& link, ScriptedPeer& self, const Bytes& zip) {
             self.Keep(link.ReadRequest());
             link.Write(test::DownloadBlock(test::kSessionKey, Chunks(zip)[0]));
             self.Keep(link.ReadRequest());
             link.Close();
         },
         {0xAA, 0xAA},
         "no answer from server for command ID 'Receive File'"},
        {"a block header with a plain length past the chunk area",
         [](PeerLink& link, ScriptedPeer& self, const Bytes&) {
             for (int i = 0; i < 3; ++i) {
                 self.Keep(link.ReadRequest());
                 Bytes block(kDownloadBlockSize, 0);
                 DownloadBlockHeader h;
                 h.plainLength = 64001;
                 WriteDownloadBlockHeader(h, block);
                 link.Write(block);
             }
         },
         {0xAA, 0xCC, 0xCC},
         "answer corrupt for command ID 'Receive File'!"},
    };
    const std::string content = test::NoiseText(100000);
    const Bytes zip = test::Packed(scratch, content);
    const std::string digest = CMD5().HashBytes(content.data(), content.size());
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
            PrepareAndReady(link, self, digest);
            k.blocks(link, self, zip);
            link.Quiet(300);
        });
        auto c = Connected(peer);
        c->notices = &local;
        EXPECT_FALSE(
            DownloadFile(*c, {.folder = "RootFolder", .name = "report.txt", .size = 100000, .time = kFileTime}))
            << k.name;
        peer.Join();
        EXPECT_FALSE(std::filesystem::exists(root / "report.txt")) << k.name;
        EXPECT_TRUE(TempFiles().empty()) << k.name;
        auto requests = ReceiveRequests(peer);
        requests.resize(std::min(requests.size(), k.requests.size()));
        EXPECT_EQ(requests, k.requests) << k.name;
        if (*k.warning != '\0') {
            EXPECT_TRUE(local.Logged(k.warning)) << k.name;
        }
        EXPECT_EQ(local.Count(Notice::Info), 0) << k.name;
    }
}

// A server that answers every "Receive File" with "still preparing" kept the client waiting for
// good: the wait has an end, while the server still goes on.
TEST_F(DownloadTest, AServerThatOnlyEverSaysItIsPreparingIsGivenUpOn) {
    constexpr int kMostBusyFrames = 100;  // 10 s of the script, far past the client's limit
    std::atomic<bool> clientGaveUp{false};
    std::atomic<int> busyFrames{0};
    ScriptedPeer peer([&](PeerLink& link, ScriptedPeer& self) {
        PrepareAndReady(link, self, std::string(32, 'a'));
        self.Keep(link.ReadRequest());
        while (!clientGaveUp.load() && busyFrames.load() < kMostBusyFrames && link.Write(ReplyFrame(0x30, {}))) {
            ++busyFrames;
            (void)link.Quiet(100);
        }
    });
    auto c = Connected(peer);
    EXPECT_FALSE(DownloadFile(*c, {.folder = "RootFolder", .name = "report.txt", .size = 1000, .time = kFileTime}));
    clientGaveUp.store(true);
    peer.Join();
    EXPECT_LT(busyFrames.load(), kMostBusyFrames);
    EXPECT_FALSE(std::filesystem::exists(root / "report.txt"));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DownloadTest, AFolderThatLeavesTheRootIsNeverRequested) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        if (!link.Quiet(200)) self.Note("a frame was sent");
    });
    auto c = Connected(peer);
    EXPECT_FALSE(DownloadFile(*c, {.folder = "..\\outside", .name = "x.txt", .size = 1, .time = kFileTime}));
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
}

}  // namespace
}  // namespace quillet::protocol
