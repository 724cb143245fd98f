#include "shared/zip_util.h"

#include "shared/single_entry_zip.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string TextBytes(std::size_t count) {
    std::string bytes;
    for (int line = 0; bytes.size() < count; ++line) bytes += "line " + std::to_string(line) + " of a log file\r\n";
    bytes.resize(count);
    return bytes;
}

struct EntryInfo {
    std::string name;
    zip_uint64_t size = 0;
    zip_uint64_t compressedSize = 0;
    zip_uint16_t method = 0;
};

// The archive's entries as libzip reads them, independent of CZipUtil.
std::vector<EntryInfo> EntriesOf(const std::string& archivePath) {
    std::vector<EntryInfo> entries;
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return entries;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0) {
            entries.push_back({st.name, st.size, st.comp_size, st.comp_method});
        }
    }
    zip_discard(archive);
    return entries;
}

TEST(ZipUtilTest, AddFileThenExtractFileGivesAByteIdenticalCopy) {
    struct Case {
        const char* label;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"1 MiB random", RandomBytes(1 << 20, 7)},
        {"1 MiB text", TextBytes(1 << 20)},
        {"just over one copy buffer", RandomBytes(64 * 1024 + 1, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempFolder dir;
        std::string source = dir.Write("source.bin", c.content);
        CZipUtil zip;
        ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
        ASSERT_TRUE(zip.AddFile("transfer.dat", source));
        ASSERT_TRUE(zip.ExtractFile(dir / "a.zip", "transfer.dat", dir / "copy.bin"));
        std::string copy = test::TempFolder::Read(dir / "copy.bin");
        EXPECT_EQ(copy.size(), c.content.size());
        EXPECT_TRUE(copy == c.content);
        std::vector<EntryInfo> entries = EntriesOf(dir / "a.zip");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "transfer.dat");
        EXPECT_EQ(entries[0].size, c.content.size());
    }
}

// Text shrinks; random bytes go into Deflate's stored blocks, barely larger than they are.
TEST(ZipUtilTest, EntriesAreDeflated) {
    const std::string text = TextBytes(1 << 20), noise = RandomBytes(1 << 20, 9);
    for (const std::string* content : {&text, &noise}) {
        test::TempFolder dir;
        CZipUtil zip;
        ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
        ASSERT_TRUE(zip.AddFile("log.txt", dir.Write("log.txt", *content)));
        std::vector<EntryInfo> entries = EntriesOf(dir / "a.zip");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
        if (content == &text) {
            EXPECT_LT(entries[0].compressedSize, content->size() / 5);
        } else {
            EXPECT_LE(entries[0].compressedSize, content->size() + content->size() / 100);
        }
    }
}

// General purpose flag bits 1 and 2 of the first local header: 0 for a normal level such as 6,
// 1 for maximum (8, 9), 2 and 3 for the fast levels.
constexpr int kFastLevelBits = 2;  // our level, 1
int DeflateLevelBitsOfFirstEntry(const std::string& archivePath) {
    std::string bytes = test::TempFolder::Read(archivePath);
    if (bytes.size() < 30 || bytes.compare(0, 4, "PK\x03\x04") != 0) return -1;
    auto u16 = [&bytes](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    if (u16(8) != ZIP_CM_DEFLATE) return -1;
    return (u16(6) >> 1) & 3;
}

TEST(ZipUtilTest, AReplacedEntryIsDeflatedAtTheSameLevel) {
    test::TempFolder dir;
    std::string source = dir.Write("log.txt", TextBytes(256 * 1024));
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", source));
    EXPECT_EQ(DeflateLevelBitsOfFirstEntry(dir / "a.zip"), kFastLevelBits);
    ASSERT_TRUE(zip.AddFile("transfer.dat", source));
    EXPECT_EQ(DeflateLevelBitsOfFirstEntry(dir / "a.zip"), kFastLevelBits);
    EXPECT_EQ(EntriesOf(dir / "a.zip").size(), 1u);
}

TEST(ZipUtilTest, ReAddingAnEntryReplacesItAndOtherNamesAreKept) {
    test::TempFolder dir;
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("one", "first content")));
    ASSERT_TRUE(zip.AddFile("settings.xml", dir.Write("two", "<Settings/>")));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("three", "second")));

    std::vector<EntryInfo> entries = EntriesOf(dir / "a.zip");
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(zip.ExtractFile(dir / "a.zip", "transfer.dat", dir / "out"));
    EXPECT_EQ(test::TempFolder::Read(dir / "out"), "second");
    ASSERT_TRUE(zip.ExtractFile(dir / "a.zip", "settings.xml", dir / "out"));
    EXPECT_EQ(test::TempFolder::Read(dir / "out"), "<Settings/>");
}

TEST(ZipUtilTest, ExtractOfAMissingEntryFailsAndTheOldTargetIsGone) {
    test::TempFolder dir;
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("src", "data")));
    std::string target = dir.Write("target", "stood here before");
    EXPECT_FALSE(zip.ExtractFile(dir / "a.zip", "other.dat", target));
    EXPECT_FALSE(std::filesystem::exists(target));
    // Entry names compare exactly.
    dir.Write("target", "again");
    EXPECT_FALSE(zip.ExtractFile(dir / "a.zip", "TRANSFER.DAT", target));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(ZipUtilTest, ExtractFromSomethingThatIsNoArchiveFails) {
    test::TempFolder dir;
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"text", "this is not a zip archive"},
        {"random", RandomBytes(4096, 3)},
        {"local header only", std::string("PK\x03\x04", 4) + std::string(60, '\0')},
    };
    CZipUtil zip;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string archive = dir.Write("not.zip", c.bytes);
        std::string target = dir.Write("target", "before");
        EXPECT_FALSE(zip.ExtractFile(archive, "transfer.dat", target));
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(test::TempFolder::Read(archive), c.bytes);
    }
}

TEST(ZipUtilTest, ExtractWithAMissingArchiveOrPathFailsAndLeavesTheTarget) {
    test::TempFolder dir;
    std::string target = dir.Write("target", "before");
    CZipUtil zip;
    EXPECT_FALSE(zip.ExtractFile(dir / "missing.zip", "transfer.dat", target));
    EXPECT_FALSE(zip.ExtractFile("", "transfer.dat", target));
    EXPECT_EQ(test::TempFolder::Read(target), "before");

    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("src", "data")));
    EXPECT_FALSE(zip.ExtractFile(dir / "a.zip", "transfer.dat", ""));
    EXPECT_FALSE(zip.ExtractFile(dir / "a.zip", "transfer.dat", dir / "no/such/folder/out"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

TEST(ZipUtilTest, ADamagedEntryFailsAndLeavesNoPartialTarget) {
    test::TempFolder dir;
    std::string content = RandomBytes(512 * 1024, 11);
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("src", content)));
    std::string archive = test::TempFolder::Read(dir / "a.zip");
    // Flip bytes in the middle of the entry's data; the headers stay intact.
    for (std::size_t i = archive.size() / 2; i < archive.size() / 2 + 16; ++i) archive[i] = static_cast<char>(~archive[i]);
    dir.Write("damaged.zip", archive);
    EXPECT_FALSE(zip.ExtractFile(dir / "damaged.zip", "transfer.dat", dir / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

struct UnpackBound {
    std::uint64_t maxSize;
    bool extracted;
};

// A megabyte of zeros packs to about a kilobyte: the bound, not the archive, limits what lands
// on disc.
TEST(ZipUtilTest, ExtractFileWritesNothingForAnEntryLargerThanTheBound) {
    test::TempFolder dir;
    constexpr std::uint64_t kSize = 1024 * 1024;
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "bomb.zip"));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("zeros", std::string(kSize, '\0'))));
    const UnpackBound cases[] = {{0, false}, {200 * 1024, false}, {kSize - 1, false}, {kSize, true}, {kSize + 1, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.maxSize);
        EXPECT_EQ(zip.ExtractFile(dir / "bomb.zip", "transfer.dat", dir / "out", k.maxSize), k.extracted);
        EXPECT_EQ(std::filesystem::exists(dir / "out"), k.extracted);
        if (k.extracted) {
            EXPECT_EQ(std::filesystem::file_size(dir / "out"), kSize);
        }
    }
}

TEST(ZipUtilTest, AddFileFailsWithoutASourceOrAnArchive) {
    test::TempFolder dir;
    std::string source = dir.Write("src", "data");
    CZipUtil zip;
    EXPECT_FALSE(zip.AddFile("transfer.dat", source));  // no archive set

    EXPECT_FALSE(zip.SetArchive(""));
    EXPECT_EQ(zip.Archive(), "");
    EXPECT_FALSE(zip.AddFile("transfer.dat", source));

    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    EXPECT_EQ(zip.Archive(), dir / "a.zip");
    EXPECT_FALSE(zip.AddFile("transfer.dat", dir / "missing"));
    EXPECT_FALSE(zip.AddFile("transfer.dat", dir.Path()));
    EXPECT_FALSE(zip.AddFile("", source));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.zip"));

    // A failed SetArchive leaves no archive behind it to write to.
    EXPECT_FALSE(zip.SetArchive(""));
    EXPECT_FALSE(zip.AddFile("transfer.dat", source));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.zip"));
}

TEST(ZipUtilTest, AddFileToAFileThatIsNoArchiveFailsAndLeavesIt) {
    test::TempFolder dir;
    std::string notZip = dir.Write("not.zip", "plain text, not an archive");
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(notZip));
    EXPECT_FALSE(zip.AddFile("transfer.dat", dir.Write("src", "data")));
    EXPECT_EQ(test::TempFolder::Read(notZip), "plain text, not an archive");

    ASSERT_TRUE(zip.SetArchive(dir / "no/such/folder/a.zip"));
    EXPECT_FALSE(zip.AddFile("transfer.dat", dir / "src"));
}

TEST(ZipUtilTest, ArchivePathsLongerThan511BytesWork) {
    test::TempFolder dir;
    std::string folder = dir.Path();
    while (folder.size() < 600) {
        folder += "/" + std::string(100, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    std::string archive = folder + "/archive.zip";
    ASSERT_GT(archive.size(), 511u);
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(archive));
    ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("src", "long way down")));
    ASSERT_TRUE(zip.ExtractFile(archive, "transfer.dat", folder + "/out"));
    EXPECT_EQ(test::TempFolder::Read(folder + "/out"), "long way down");
}

TEST(ZipUtilTest, EntryNamesAreStoredAsGiven) {
    test::TempFolder dir;
    CZipUtil zip;
    ASSERT_TRUE(zip.SetArchive(dir / "a.zip"));
    ASSERT_TRUE(zip.AddFile("Einstellungen 2024-01-31 Grüße.xml", dir.Write("src", "<x/>")));
    ASSERT_TRUE(zip.AddFile("sub/../../escape.dat", dir / "src"));
    std::vector<EntryInfo> entries = EntriesOf(dir / "a.zip");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Einstellungen 2024-01-31 Grüße.xml");
    EXPECT_EQ(entries[1].name, "sub/../../escape.dat");
    // The target path alone decides where an entry goes.
    ASSERT_TRUE(zip.ExtractFile(dir / "a.zip", "sub/../../escape.dat", dir / "out"));
    EXPECT_EQ(test::TempFolder::Read(dir / "out"), "<x/>");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/../escape.dat"));
}

// ---- archives held in memory ----

std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }
std::string TextOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ZipUtilTest, PackBytesWritesTheArchiveThatAddFileWouldAndBothFormsReadIt) {
    struct Case {
        const char* label;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"16 KiB text", TextBytes(16 * 1024)},
        {"256 KiB random", RandomBytes(256 * 1024, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempFolder dir;
        std::vector<std::uint8_t> archive;
        ASSERT_TRUE(CZipUtil::PackBytes("transfer.dat", BytesOf(c.content), archive));
        // An ordinary ZIP file: libzip and ExtractFile read it from disk.
        const std::string archivePath = dir.Write("a.zip", TextOf(archive));
        std::vector<EntryInfo> entries = EntriesOf(archivePath);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, "transfer.dat");
        EXPECT_EQ(entries[0].size, c.content.size());
        EXPECT_EQ(entries[0].method, ZIP_CM_DEFLATE);
        EXPECT_EQ(DeflateLevelBitsOfFirstEntry(archivePath), kFastLevelBits);
        CZipUtil zip;
        ASSERT_TRUE(zip.ExtractFile(archivePath, "transfer.dat", dir / "copy.bin"));
        EXPECT_TRUE(test::TempFolder::Read(dir / "copy.bin") == c.content);
        // And an archive that AddFile wrote comes out of memory byte for byte.
        ASSERT_TRUE(zip.SetArchive(dir / "b.zip"));
        ASSERT_TRUE(zip.AddFile("transfer.dat", dir.Write("source.bin", c.content)));
        std::vector<std::uint8_t> content;
        ASSERT_TRUE(CZipUtil::ExtractBytes(BytesOf(test::TempFolder::Read(dir / "b.zip")), "transfer.dat",
                                           c.content.size(), content));
        EXPECT_TRUE(TextOf(content) == c.content);
    }
}

// A small upload is packed in memory; the archive on the wire must be the one the file path writes.
TEST(ZipUtilTest, PackSingleEntryGivesTheBytesOfWriteSingleEntryZip) {
    struct Case {
        const char* label;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"text across two pieces", TextBytes(64 * 1024 + 17)},
        {"exactly one piece of random", RandomBytes(64 * 1024, 5)},
        {"random, stored blocks", RandomBytes(200 * 1024 + 3, 7)},
        {"text after a random start", RandomBytes(20 * 1024, 9) + TextBytes(100 * 1024)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::TempFolder dir;
        const std::string archivePath = dir / "a.zip";
        ASSERT_TRUE(WriteSingleEntryZip(archivePath, "transfer.dat", dir.Write("source.bin", c.content)));
        std::vector<std::uint8_t> archive{9, 9};
        ASSERT_TRUE(PackSingleEntry("transfer.dat", BytesOf(c.content), archive));
        EXPECT_TRUE(TextOf(archive) == test::TempFolder::Read(archivePath));
        std::vector<std::uint8_t> content;
        ASSERT_TRUE(CZipUtil::ExtractBytes(archive, "transfer.dat", c.content.size(), content));
        EXPECT_TRUE(TextOf(content) == c.content);
    }
    std::vector<std::uint8_t> archive{1};
    EXPECT_FALSE(PackSingleEntry("", BytesOf("data"), archive));
    EXPECT_TRUE(archive.empty());
}

TEST(ZipUtilTest, PackBytesCompressesText) {
    const std::string content = TextBytes(256 * 1024);
    std::vector<std::uint8_t> archive;
    ASSERT_TRUE(CZipUtil::PackBytes("transfer.dat", BytesOf(content), archive));
    EXPECT_LT(archive.size(), content.size() / 5);
}

TEST(ZipUtilTest, PackBytesWithoutAnEntryNameFails) {
    std::vector<std::uint8_t> archive{1, 2, 3};
    EXPECT_FALSE(CZipUtil::PackBytes("", BytesOf("data"), archive));
    EXPECT_TRUE(archive.empty());
}

TEST(ZipUtilTest, ExtractBytesRefusesWhatItCannotTrust) {
    const std::string content = TextBytes(20000);
    std::vector<std::uint8_t> good;
    ASSERT_TRUE(CZipUtil::PackBytes("transfer.dat", BytesOf(content), good));
    // A byte in the middle of the compressed data changed: the data or its checksum fails.
    std::vector<std::uint8_t> damaged = good;
    damaged[30 + 12 + damaged.size() / 8] ^= 0x55;
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    struct Case {
        const char* label;
        std::vector<std::uint8_t> archive;
        const char* entry;
        std::size_t maxSize;
    } cases[] = {
        {"no bytes", {}, "transfer.dat", 1 << 20},
        {"not an archive", BytesOf(RandomBytes(4000, 3)), "transfer.dat", 1 << 20},
        {"an entry it does not hold", good, "other.dat", 1 << 20},
        {"no entry name", good, "", 1 << 20},
        {"an entry above the size allowed", good, "transfer.dat", content.size() - 1},
        {"damaged data", damaged, "transfer.dat", 1 << 20},
        {"cut in half", truncated, "transfer.dat", 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::uint8_t> out{9};
        EXPECT_FALSE(CZipUtil::ExtractBytes(c.archive, c.entry, c.maxSize, out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(CZipUtil::ExtractBytes(good, "transfer.dat", content.size(), out));
    EXPECT_TRUE(TextOf(out) == content);
}

}  // namespace
}  // namespace quillet
