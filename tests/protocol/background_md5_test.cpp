// The MD5 computed beside the caller is the MD5 of the bytes in the order they were added, in
// pieces of any size, across many turns of its ring of buffers.

#include "protocol/background_md5.h"
#include "shared/md5.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace quillet::protocol::batch {
namespace {

std::string Direct(const std::vector<std::uint8_t>& bytes) {
    CMD5 md5;
    return md5.HashBytes(bytes.data(), bytes.size());
}

TEST(BackgroundMd5Test, TheDigestIsThatOfTheBytesInOrderWhateverThePieces) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> all(3 * 1024 * 1024 + 77);
    for (auto& b : all) b = static_cast<std::uint8_t>(random());
    const struct {
        std::size_t piece, total;
    } cases[] = {{1, 3000}, {1000, 300000}, {128 * 1024, all.size()}, {128 * 1024 + 1, all.size()}, {700 * 1024, all.size()}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.piece);
        const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k.total));
        const std::size_t piece = k.piece;
        BackgroundMd5 md5;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            md5.Add(std::span<const std::uint8_t>(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(md5.Final(), Direct(bytes));
    }
}

TEST(BackgroundMd5Test, NothingAddedGivesTheDigestOfNothing) {
    BackgroundMd5 md5;
    EXPECT_EQ(md5.Final(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(BackgroundMd5Test, AnObjectLeftWithoutItsDigestEndsItsThread) {
    BackgroundMd5 md5;
    const std::vector<std::uint8_t> bytes(300000, 1);
    md5.Add(bytes);
}

}  // namespace
}  // namespace quillet::protocol::batch
