// The receiving end of a delta rebuilds the new version from copies of the old one (inside the
// kernel where it can) and literal bytes, and names it whole only when the file as written reads
// back with the sender's MD5: a wrong digest, an old version that shrank meanwhile, or an output
// that cannot be read back never pass.

#include "platform/file.h"
#include "protocol/delta_rebuild.h"
#include "shared/md5.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace quillet::protocol::batch {
namespace {

using Outcome = DeltaRebuild::Outcome;

std::string Random(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random());
    return out;
}

std::string Md5Of(const std::string& bytes) {
    CMD5 md5;
    return md5.HashBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::span<const std::uint8_t> Bytes(const std::string& s, std::size_t at, std::size_t length) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()) + at, length};
}

TEST(DeltaRebuildTest, CopiesAndLiteralsGiveTheNewFileOnlyWithItsDigest) {
    const std::size_t block = kDeltaBlockSize;
    const std::string old = Random(5 * block + 100, 1);
    const std::string literal = Random(block + 7, 2);
    // Copies at their place, out of order and across the old version's end; literals between.
    const std::string wanted = old.substr(0, 2 * block) + literal + old.substr(4 * block, block + 100) + old.substr(block, 3);
    const struct {
        const char* what;
        bool truthfulDigest;
        bool shrinkOld;
        bool readable;
        Outcome outcome;
    } cases[] = {
        {"whole", true, false, true, Outcome::Whole},
        {"a digest of another file", false, false, true, Outcome::DigestMismatch},
        {"the old version shrank meanwhile", true, true, true, Outcome::DigestMismatch},
        {"an output that cannot be read back", true, false, false, Outcome::WriteFailed},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::TempFolder folder;
        const std::string oldPath = folder.Write("old", old);
        const std::string outPath = folder / "out";
        platform::File base, out;
        ASSERT_TRUE(base.Open(oldPath, platform::FileMode::ReadShared));
        ASSERT_TRUE(out.Open(outPath, platform::FileMode::CreateNew));
        DeltaRebuild rebuild;
        rebuild.Begin(base, static_cast<std::int64_t>(old.size()), out, k.readable ? outPath : std::string(),
                      static_cast<std::int64_t>(wanted.size()));
        if (k.shrinkOld) std::filesystem::resize_file(oldPath, 3 * block);
        ASSERT_TRUE(rebuild.Copy({0, static_cast<std::int64_t>(2 * block)}));
        ASSERT_TRUE(rebuild.Literal(Bytes(literal, 0, 100)));
        ASSERT_TRUE(rebuild.Literal(Bytes(literal, 100, literal.size() - 100)));
        ASSERT_TRUE(rebuild.Copy({static_cast<std::int64_t>(4 * block), static_cast<std::int64_t>(block + 100)}));
        ASSERT_TRUE(rebuild.Copy({static_cast<std::int64_t>(block), 3}));
        EXPECT_EQ(rebuild.Finish(k.truthfulDigest ? Md5Of(wanted) : Md5Of(old)), k.outcome);
        out.Close();
        if (k.outcome == Outcome::Whole) {
            EXPECT_EQ(test::TempFolder::Read(outPath), wanted);
        }
    }
}

TEST(DeltaRebuildTest, InstructionsOutsideEitherFileAreRefused) {
    const std::string old = Random(kDeltaBlockSize, 3);
    const std::int64_t size = static_cast<std::int64_t>(old.size());
    test::TempFolder folder;
    const std::string oldPath = folder.Write("old", old);
    const struct {
        const char* what;
        CopyRange copy;
    } cases[] = {
        {"past the old version's end", {size - 10, 11}},
        {"nothing", {0, 0}},
        {"more than the new file holds", {0, size}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string outPath = folder / k.what;
        platform::File base, out;
        ASSERT_TRUE(base.Open(oldPath, platform::FileMode::ReadShared));
        ASSERT_TRUE(out.Open(outPath, platform::FileMode::CreateNew));
        DeltaRebuild rebuild;
        rebuild.Begin(base, size, out, outPath, size - 1);
        EXPECT_FALSE(rebuild.Copy(k.copy));
    }
    platform::File base, out;
    ASSERT_TRUE(base.Open(oldPath, platform::FileMode::ReadShared));
    ASSERT_TRUE(out.Open(folder / "literal", platform::FileMode::CreateNew));
    DeltaRebuild rebuild;
    rebuild.Begin(base, size, out, folder / "literal", 4);
    EXPECT_FALSE(rebuild.Literal(Bytes(old, 0, 5)));
}

}  // namespace
}  // namespace quillet::protocol::batch
