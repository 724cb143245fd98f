// The bodies of a batch of changes: each reads back as written, and every body that is cut short,
// runs on, carries an empty or too long text or a digest that is not one is refused.

#include "protocol/batch_frames.h"
#include "protocol/change_frames.h"

#include <gtest/gtest.h>

namespace quillet::protocol::changes {
namespace {

const std::string kDigest = "0123456789abcdef0123456789abcdef";

TEST(ChangeFramesTest, BodiesReadBackAsWritten) {
    const DeleteFile d{7, "RootFolder", "a.txt"};
    const MoveFile m{8, "Old\\Place", "b.txt", "New", "c.txt", kDigest};
    const SameFile s{9, "Folder", "d.txt", kDigest};
    EXPECT_EQ(ReadDeleteFile(WriteDeleteFile(d)), d);
    EXPECT_EQ(ReadMoveFile(WriteMoveFile(m)), m);
    EXPECT_EQ(ReadSameFile(WriteSameFile(s)), s);
    const std::string longest(batch::kTextMax, 'x');
    const MoveFile large{1, longest, longest, longest, longest, kDigest};
    const auto body = WriteMoveFile(large);
    EXPECT_EQ(body.size(), kChangeBodyMax);
    EXPECT_EQ(ReadMoveFile(body), large);
    std::array<std::uint8_t, batch::kHeaderSize> header{};
    batch::WriteHeader({batch::Type::MoveFile, static_cast<std::uint32_t>(body.size())}, header);
    EXPECT_TRUE(batch::ParseHeader(header));
    batch::WriteHeader({batch::Type::MoveFile, static_cast<std::uint32_t>(body.size() + 1)}, header);
    EXPECT_FALSE(batch::ParseHeader(header));
}

TEST(ChangeFramesTest, WritersRefuseWhatCannotBeSent) {
    const std::string tooLong(batch::kTextMax + 1, 'x');
    struct Case {
        const char* name;
        MoveFile move;
    };
    const Case cases[] = {
        {"empty folder", {0, "", "a", "b", "c", kDigest}},
        {"empty target name", {0, "a", "b", "c", "", kDigest}},
        {"too long name", {0, "a", tooLong, "c", "d", kDigest}},
        {"upper-case digest", {0, "a", "b", "c", "d", "0123456789ABCDEF0123456789ABCDEF"}},
        {"short digest", {0, "a", "b", "c", "d", "0123"}},
    };
    for (const Case& k : cases) EXPECT_TRUE(WriteMoveFile(k.move).empty()) << k.name;
    EXPECT_TRUE(WriteDeleteFile({0, "RootFolder", ""}).empty());
    EXPECT_TRUE(WriteSameFile({0, "RootFolder", "a", "nothex-nothex-nothex-nothex-0000"}).empty());
}

TEST(ChangeFramesTest, ReadersRefuseBodiesThatDoNotFit) {
    const std::vector<std::uint8_t> good = WriteDeleteFile({1, "RootFolder", "a.txt"});
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    std::vector<std::uint8_t> emptyName = good;
    emptyName.resize(4 + 2 + 10);
    emptyName.insert(emptyName.end(), {0, 0});
    std::vector<std::uint8_t> pastEnd = good;
    pastEnd[4] = 0xFF;  // a folder length far past the body
    for (const auto& body : {cut, longer, emptyName, pastEnd, std::vector<std::uint8_t>{}})
        EXPECT_FALSE(ReadDeleteFile(body)) << body.size();

    std::vector<std::uint8_t> same = WriteSameFile({1, "RootFolder", "a.txt", kDigest});
    same.back() = 'G';
    EXPECT_FALSE(ReadSameFile(same));
    // A delete body is no move body.
    EXPECT_FALSE(ReadMoveFile(good));
}

}  // namespace
}  // namespace quillet::protocol::changes
