#include "protocol/block_transfer.h"
#include "protocol/frames.h"
#include "protocol/upload.h"
#include "protocol/web_exchange.h"
#include "protocol_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet::protocol {
namespace {

using test::Notice;
using test::Bytes;
using test::PeerLink;
using test::ReplyFrame;
using test::ScriptedPeer;

constexpr std::int64_t kFileTime = 133500000000000000LL;
const Bytes kEndFrame(frames::kUploadEnd.begin(), frames::kUploadEnd.end());

class UploadTest : public test::ProtocolFixture {
protected:
    // The server stores every block and the end frame, then answers "ServerAvailable".
    static void StoreAll(PeerLink& link, ScriptedPeer& self) {
        for (;;) {
            Bytes block = link.ReadRequest();
            self.Keep(block);
            if (block.size() < 4) return self.Note("connection ended inside the upload");
            link.Write(test::Status(0x33, 0x55, 0x33));
            if (block == kEndFrame) break;
        }
        Bytes available = link.ReadRequest();
        if (available != Bytes(frames::kServerAvailable.begin(), frames::kServerAvailable.end()))
            self.Note("no ServerAvailable");
        link.Write(test::Status(0x02, 0xCC, 0x33));
    }

    std::string LocalFile(const std::string& content) {
        std::filesystem::create_directories(root / "Docs");
        return root.Write("Docs/a.txt", content);
    }
};

TEST_F(UploadTest, AFileChangedSinceTheScanIsNotSentAndSaysWhy) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        Bytes request = link.ReadRequest();
        if (!request.empty()) self.Note("the server was asked to store a changed file");
    });
    auto c = Connected(peer);
    LocalFile("half written");
    int asked = 0;
    const auto changed = [&asked] { return ++asked, false; };
    EXPECT_EQ(UploadFile(*c, {.folder = "Docs", .name = "a.txt", .time = kFileTime, .size = 12, .unchanged = changed}),
              UploadResult::Failed);
    EXPECT_EQ(asked, 1);
    c->session.socket->Close();
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty()) << peer.Notes().front();
    EXPECT_TRUE(sink.Logged("Docs\\a.txt' changed during its upload, sent again at the next cycle"));
    // A small file is packed in memory and may never make the folder.
    if (std::filesystem::exists(base / "Temp"))
        for (const auto& e : std::filesystem::directory_iterator(base / "Temp"))
            ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(UploadTest, AnUnansweredDownloadDonePollIsNotYetWhileTheConnectionStands) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer&) {
        for (int attempt = 0; attempt < 2; ++attempt) (void)link.ReadRequest();  // the first poll goes unanswered
        (void)link.ReadRequest();
        link.Write(test::Status(0x36, 0xCC, 0xCC));
    });  // then the server goes away
    auto c = Connected(peer);
    EXPECT_EQ(PollDownloadFileDone(*c), DownloadDone::NotYet);
    EXPECT_EQ(PollDownloadFileDone(*c), DownloadDone::Stored);
    peer.Join();
    EXPECT_EQ(PollDownloadFileDone(*c), DownloadDone::Failed);
}

TEST_F(UploadTest, FilesTravelPackedInBlocksAndTheServerIsAwaited) {
    struct Case {
        const char* name;
        std::string content;
        std::size_t blocks;  // data blocks before the end frame
    } cases[] = {
        {"an empty file still sends one packed block", "", 1},
        {"a small file", "hello, server", 1},
        {"a file that packs to more than one block", test::NoiseText(100000), 2},
    };
    for (const auto& k : cases) {
        ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
            self.Keep(link.ReadRequest());
            link.Write(test::Status(0x32, 0x55, 0x33));
            StoreAll(link, self);
        });
        auto c = Connected(peer);
        LocalFile(k.content);
        const auto size = static_cast<std::int64_t>(k.content.size());
        EXPECT_EQ(UploadFile(*c, {.folder = "Docs", .name = "a.txt", .time = kFileTime, .size = size}),
                  UploadResult::Succeeded)
            << k.name;
        peer.Join();
        ASSERT_TRUE(peer.Notes().empty()) << k.name << ": " << peer.Notes().front();
        const auto received = peer.Received();
        ASSERT_EQ(received.size(), k.blocks + 2) << k.name;  // prepare, blocks, end
        EXPECT_EQ(received.back(), kEndFrame) << k.name;
        Bytes zip;
        for (std::size_t i = 1; i <= k.blocks; ++i) {
            ASSERT_EQ(received[i].size(), kUploadBlockSize) << k.name;
            auto data = test::UploadBlockData(test::kSessionKey, received[i]);
            ASSERT_TRUE(data) << k.name << " block " << i;
            zip.insert(zip.end(), data->begin(), data->end());
        }
        EXPECT_EQ(test::Unpacked(scratch, zip), k.content) << k.name;
        EXPECT_TRUE(TempFiles().empty()) << k.name;

        // "PrepareTransmitFile": byte 3 zero, body with lengths, time, size and the digest.
        const Bytes& prepare = received[0];
        ASSERT_EQ(prepare.size(), kLongFrameSize);
        EXPECT_EQ(prepare[3], 0);
        const std::string digest = CMD5().HashBytes(k.content.data(), k.content.size());
        const std::string text = "Docsa.txt" + digest;
        const Bytes body = test::LongFrameBody(test::kSessionKey, prepare, 20 + text.size() + 1);
        ASSERT_EQ(body.size(), 20 + text.size() + 1);
        EXPECT_EQ(body[0], 4);
        EXPECT_EQ(body[1], 5);
        EXPECT_EQ(body[2], 32);
        EXPECT_EQ(body[3], text.size());
        std::int64_t time = 0, length = 0;
        for (int i = 7; i >= 0; --i) {
            time = (time << 8) | body[4 + i];
            length = (length << 8) | body[12 + i];
        }
        EXPECT_EQ(time, kFileTime);
        EXPECT_EQ(length, size);
        EXPECT_EQ(std::string(body.begin() + 20, body.begin() + 20 + text.size()), text);
        EXPECT_EQ(body.back(), 0);  // the masked zero
        EXPECT_TRUE(sink.Logged("Project 'Alpha': file transmitted 'Docs\\a.txt'"));
    }
}

TEST_F(UploadTest, BlocksHoldAtMost63999FileBytes) {
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> sent;  // sentCount of each SendBlock
    } cases[] = {{63999, {64000, 0}}, {64000, {64000, 2, 0}}};
    for (const auto& k : cases) {
        ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
            for (;;) {
                Bytes block = link.ReadRequest();
                self.Keep(block);
                if (block.size() < 4) return;
                link.Write(test::Status(0x33, 0x55, 0x33));
                if (block == kEndFrame) return;
            }
        });
        auto c = Connected(peer);
        const std::string content = test::NoiseText(k.bytes);
        const std::string zipPath = scratch.Write("raw.zip", content);
        std::vector<std::size_t> sent;
        for (;;) {
            std::size_t count = 0;
            SendBlockResult r = SendBlock(*c, "Docs", "a.txt", zipPath, count);
            sent.push_back(count);
            if (r != SendBlockResult::Block) {
                EXPECT_EQ(r, SendBlockResult::End);
                break;
            }
        }
        peer.Join();
        EXPECT_EQ(sent, k.sent) << k.bytes;
        EXPECT_FALSE(std::filesystem::exists(zipPath)) << k.bytes;
        std::string arrived;
        for (const auto& block : peer.Received()) {
            if (block == kEndFrame) continue;
            auto data = test::UploadBlockData(test::kSessionKey, block);
            ASSERT_TRUE(data);
            arrived.append(data->begin(), data->end());
        }
        EXPECT_EQ(arrived, content) << k.bytes;
    }
}

TEST_F(UploadTest, SendAgainIsAnsweredWithTheIdenticalBlock) {
    struct Case {
        int sendAgain;  // how often the server answers 00 00
        SendBlockResult result;
    } cases[] = {{1, SendBlockResult::Block}, {3, SendBlockResult::Failed}};
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer& self) {
            for (int i = 0; i < 3; ++i) {
                Bytes block = link.ReadRequest();
                if (block.empty()) return;
                self.Keep(block);
                const bool again = i < k.sendAgain;
                link.Write(again ? test::Status(0x33, 0x00, 0x00) : test::Status(0x33, 0x55, 0x33));
                if (!again) return;
            }
        });
        auto c = Connected(peer);
        c->notices = &local;
        const std::string zipPath = scratch.Write("raw.zip", "some packed bytes");
        std::size_t count = 0;
        EXPECT_EQ(SendBlock(*c, "Docs", "a.txt", zipPath, count), k.result);
        peer.Join();
        const auto received = peer.Received();
        ASSERT_EQ(received.size(), static_cast<std::size_t>(std::min(k.sendAgain + 1, 3)));
        for (const auto& block : received) {
            EXPECT_EQ(block.size(), kUploadBlockSize);
            EXPECT_EQ(block, received[0]);  // the same 64042 bytes, filler included
        }
        EXPECT_TRUE(local.Logs().empty());
        c->transfer.file.Close();
    }
}

TEST_F(UploadTest, RefusalsNameTheirCauseAndOtherAnswersFail) {
    struct Case {
        std::uint8_t a, b;
        UploadResult result;
        const char* log;
        LogLevel level;
        int balloons;
    } cases[] = {
        {0xCC, 0xCC, UploadResult::NoDiscSpace,
         "'Docs\\a.txt' - Not enough disk space left: the server's disc is full (down to the reserve it keeps "
         "free); the file is sent once the server has room",
         LogLevel::Error, 0},
        {0xAA, 0xAA, UploadResult::Refused, "'Docs\\a.txt' - No write access", LogLevel::Warning, 0},
        {0x12, 0x34, UploadResult::Failed, "preparing file: 'Docs\\a.txt' failed!", LogLevel::Warning, 1},
    };
    for (const auto& k : cases) {
        test::RecordingSink local;
        ScriptedPeer peer([&k](PeerLink& link, ScriptedPeer& self) {
            link.ReadRequest();
            link.Write(test::Status(0x32, k.a, k.b));
            if (!link.Quiet(200)) self.Note("a block was sent after the refusal");
        });
        auto c = Connected(peer);
        c->notices = &local;
        LocalFile("content");
        EXPECT_EQ(UploadFile(*c, {.folder = "Docs", .name = "a.txt", .time = kFileTime, .size = 7}), k.result) << k.log;
        peer.Join();
        EXPECT_TRUE(peer.Notes().empty()) << k.log;
        bool found = false;
        for (const auto& p : local.All())
            if (p.message == Notice::LogLine && p.text == k.log) found = p.level == k.level;
        EXPECT_TRUE(found) << k.log;
        EXPECT_EQ(local.Count(Notice::Error), k.balloons) << k.log;
        EXPECT_TRUE(TempFiles().empty()) << k.log;
    }
}

TEST_F(UploadTest, AFileDeletedBeforeUploadSendsNoFrame) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        if (!link.Quiet(300)) self.Note("a frame was sent");
    });
    auto c = Connected(peer);
    EXPECT_EQ(UploadFile(*c, {.folder = "Docs", .name = "gone.txt", .time = kFileTime, .size = 10}),
              UploadResult::Failed);
    peer.Join();
    EXPECT_TRUE(peer.Notes().empty());
    EXPECT_TRUE(sink.Logged("File not found 'Docs\\gone.txt'"));
}

TEST_F(UploadTest, APeerThatClosesMidUploadFailsItAndLeavesNoZip) {
    ScriptedPeer peer([](PeerLink& link, ScriptedPeer& self) {
        link.ReadRequest();
        link.Write(test::Status(0x32, 0x55, 0x33));
        self.Keep(link.ReadRequest());
        link.Close();
    });
    auto c = Connected(peer);
    LocalFile(test::NoiseText(100000));
    EXPECT_EQ(UploadFile(*c, {.folder = "Docs", .name = "a.txt", .time = kFileTime, .size = 100000}),
              UploadResult::Failed);
    peer.Join();
    EXPECT_EQ(peer.Received().at(0).size(), kUploadBlockSize);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(sink.Logged("file transmitted"));
}

}  // namespace
}  // namespace quillet::protocol
