// Frames held back by a batch channel: written together, in the order they were made, and never
// kept while the channel waits for its peer.

#include "protocol/batch_channel.h"
#include "shared/rijndael.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::protocol::batch {
namespace {

// Keeps every write; serves bytes given to it, then reports the link closed.
class MemoryLink : public BatchLink {
public:
    bool Send(std::span<const std::uint8_t> bytes) override {
        writes.emplace_back(bytes.begin(), bytes.end());
        return true;
    }
    std::size_t ReceiveSome(std::span<std::uint8_t> out, int, bool& closed) override {
        const std::size_t n = std::min(out.size(), incoming.size());
        std::copy_n(incoming.begin(), n, out.begin());
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(n));
        closed = incoming.empty();
        return n;
    }
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<std::uint8_t> incoming;
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

const std::string kDigest = "0123456789abcdef0123456789abcdef";

class BatchChannelTest : public ::testing::Test {
protected:
    BatchChannelTest() {
        const std::uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
        aes_.SetKey(key, 16, 16);
    }
    // What a peer reads from the bytes written so far.
    std::vector<std::pair<Type, std::string>> ReadAsPeer() {
        MemoryLink link;
        for (const auto& w : sent_.writes) link.incoming.insert(link.incoming.end(), w.begin(), w.end());
        BatchChannel peer(link, aes_, nonce_, Direction::ServerToClient);
        std::vector<std::pair<Type, std::string>> frames;
        Frame frame;
        while (peer.Next(frame, 0) == Arrival::Frame)
            frames.emplace_back(frame.type, std::string(frame.body.begin(), frame.body.end()));
        return frames;
    }

    CRijndael aes_;
    const Nonce nonce_{1, 2, 3, 4, 5, 6, 7, 8};
    MemoryLink sent_;
    BatchChannel channel_{sent_, aes_, nonce_, Direction::ClientToServer};
};

TEST_F(BatchChannelTest, HeldFramesGoOutInOneWriteAheadOfTheNextSentFrame) {
    ASSERT_TRUE(channel_.Queue(Type::FileHead, Bytes("head")));
    ASSERT_TRUE(channel_.Queue(Type::Data, Bytes("data")));
    EXPECT_TRUE(sent_.writes.empty());
    EXPECT_GT(channel_.Held(), 0u);
    ASSERT_TRUE(channel_.Send(Type::FileEnd, Bytes(kDigest)));
    EXPECT_EQ(sent_.writes.size(), 1u);
    EXPECT_EQ(channel_.Held(), 0u);
    ASSERT_TRUE(channel_.Send(Type::BatchEnd, {}));
    const std::vector<std::pair<Type, std::string>> expected = {
        {Type::FileHead, "head"}, {Type::Data, "data"}, {Type::FileEnd, kDigest}, {Type::BatchEnd, ""}};
    EXPECT_EQ(ReadAsPeer(), expected);
}

TEST_F(BatchChannelTest, HeldFramesGoOutBeforeTheChannelWaitsButNotForALook) {
    ASSERT_TRUE(channel_.Queue(Type::Data, Bytes("piece")));
    Frame frame;
    EXPECT_EQ(channel_.Next(frame, 0), Arrival::Broken);  // the link is closed: nothing comes
    EXPECT_TRUE(sent_.writes.empty()) << "a look at what has arrived keeps the frames held";
    EXPECT_EQ(channel_.Next(frame, 1000), Arrival::Broken);
    ASSERT_EQ(sent_.writes.size(), 1u);
    const std::vector<std::pair<Type, std::string>> expected = {{Type::Data, "piece"}};
    EXPECT_EQ(ReadAsPeer(), expected);
}

TEST_F(BatchChannelTest, AFrameTooLargeIsRefusedWhetherHeldOrSent) {
    const std::vector<std::uint8_t> large(kBodyMax + 1);
    EXPECT_FALSE(channel_.Queue(Type::Data, large));
    EXPECT_FALSE(channel_.Send(Type::Data, large));
    EXPECT_EQ(channel_.Held(), 0u);
}

}  // namespace
}  // namespace quillet::protocol::batch
