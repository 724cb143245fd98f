#include "scan/scan_document.h"

#include "scan/folder_scanner.h"
#include "scan/scan_list.h"
#include "shared/md5.h"
#include "shared/xml_file.h"
#include "tests/scan/scan_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quillet::scan {
namespace {

using test::kSomeTimeHigh;
using test::kSomeTimeLow;
using test::ScanTree;

// One second later than kSomeUnixSeconds, as a list time.
constexpr std::string_view kNextTimeLow = "3339032192";

std::string Digest(std::string_view text) { return CMD5().HashText(text); }

// The document as the rules build it, element by element through CXmlFile.
class ExpectedDocument {
public:
    explicit ExpectedDocument(const std::string& path) {
        EXPECT_TRUE(xml_.CreateNew(path, "Scanresult"));
        EXPECT_TRUE(xml_.AddElement({"Scanresult", "General"}));
    }
    void General(const std::string& project, const std::string& user) {
        EXPECT_TRUE(xml_.SetValue({"Scanresult", "General"}, "Projectname", project));
        EXPECT_TRUE(xml_.SetValue({"Scanresult", "General"}, "Username", user));
    }
    void Folder(int number, const std::string& foldername) {
        folder_ = "Folder" + std::to_string(number);
        EXPECT_TRUE(xml_.AddElement({"Scanresult", folder_}));
        EXPECT_TRUE(xml_.SetValue({"Scanresult", folder_}, "Foldername", foldername));
    }
    void File(int number, const std::string& name, std::string_view low, std::string_view high) {
        const std::string file = "File" + std::to_string(number);
        EXPECT_TRUE(xml_.AddElement({"Scanresult", folder_, file}));
        EXPECT_TRUE(xml_.SetValue({"Scanresult", folder_, file}, "Filename", name));
        EXPECT_TRUE(xml_.SetValue({"Scanresult", folder_, file}, "TimeLow", std::string(low)));
        EXPECT_TRUE(xml_.SetValue({"Scanresult", folder_, file}, "TimeHigh", std::string(high)));
    }
    void FolderHash(const std::string& hash) {
        EXPECT_TRUE(xml_.SetValue({"Scanresult", folder_}, "FolderHash", hash));
    }
    void TotalHash(const std::string& hash) { EXPECT_TRUE(xml_.SetValue({"Scanresult"}, "TotalHash", hash)); }
    [[nodiscard]] std::string Text() const { return xml_.ToText(); }

private:
    CXmlFile xml_;
    std::string folder_;
};

class ScanDocumentTest : public ::testing::Test {
protected:
    ScanOutcome Scan(ScanFilter filter = {}, ListKind kind = ListKind::ScanResult) {
        request_.rootFolder = tree_.Root();
        request_.filter = std::move(filter);
        request_.projectName = "Demo";
        request_.userName = "anna";
        request_.kind = kind;
        return WriteScanDocument(request_, documentPath_);
    }
    [[nodiscard]] std::string DocumentText() const { return quillet::test::TempFolder::Read(documentPath_); }
    ScanList ReadBack() {
        auto result = ScanList::Load(documentPath_);
        EXPECT_EQ(result.error, ListReadError::None);
        return std::move(*result.list);
    }
    std::vector<std::string> Foldernames() {
        const ScanList list = ReadBack();
        std::vector<std::string> names;
        for (const auto& f : list.Folders()) names.push_back(f.name);
        return names;
    }
    std::vector<std::string> FilenamesIn(const std::string& foldername) {
        ScanList list = ReadBack();
        std::vector<std::string> names;
        if (const ListFolder* folder = list.FindFolder(foldername)) {
            for (const auto& f : list.FilesOf(*folder)) names.push_back(f.name);
        }
        return names;
    }

    static std::vector<std::pair<std::string, SkipReason>> SortedSkips(const ScanOutcome& outcome) {
        std::vector<std::pair<std::string, SkipReason>> skipped;
        for (const auto& s : outcome.skipped) skipped.emplace_back(s.path, s.reason);
        std::sort(skipped.begin(), skipped.end());
        return skipped;
    }

    ScanTree tree_;
    quillet::test::TempFolder config_;
    std::string documentPath_ = config_ / "Scanresult_1_Demo.xml";
    ScanRequest request_;
};

TEST_F(ScanDocumentTest, SmallTreeGivesExactlyTheDocumentOfTheRules) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds names that differ in case only, which Windows takes for one";
#endif
    tree_.File("a");
    tree_.File("b");
    tree_.File("c", "content", 1500000000);  // 1.5 s later: the next second
    tree_.File(".hidden");
    tree_.File("~lock");
    tree_.File("empty", "");
    tree_.File("skip.tmp");
    tree_.Folder("A/B");
    tree_.File("A/x");
    tree_.File("A/B/y");
    tree_.Folder("Empty");
    tree_.Folder("Only");
    tree_.File("Only/.directory");
    tree_.Folder(".hid");
    tree_.File(".hid/z");
    tree_.Folder("Filtered");
    tree_.File("Filtered/f");

    const ScanOutcome outcome = Scan(ScanFilter({"Filtered"}, {".tmp"}));
    ASSERT_EQ(outcome.status, ScanStatus::Complete);

    // Digests of the names: a 0cc1…, c 4a8a…, b 92eb…; A 7fc5…, Only 8392…, Empty ce2c…,
    // .hid f553…, Filtered fe84…. Folders without recorded files take no number.
    const std::string L(kSomeTimeLow), H(kSomeTimeHigh), N(kNextTimeLow);
    const std::string root = Digest("RootFolder" "a" + L + H + "RootFolder" "c" + N + H + "RootFolder" "b" + L + H);
    const std::string a = Digest("A" "x" + L + H);
    const std::string ab = Digest("A/B" "y" + L + H);  // the backslash hashes as a slash
    const std::string hid = Digest(".hid" "z" + L + H);

    ExpectedDocument expected(config_ / "expected.xml");
    expected.General("Demo", "anna");
    expected.Folder(1, "RootFolder");
    expected.File(1, "a", L, H);
    expected.File(2, "c", N, H);
    expected.File(3, "b", L, H);
    expected.FolderHash(root);
    expected.Folder(2, "A");
    expected.File(1, "x", L, H);
    expected.FolderHash(a);
    expected.Folder(3, "A\\B");
    expected.File(1, "y", L, H);
    expected.FolderHash(ab);
    expected.Folder(4, ".hid");
    expected.File(1, "z", L, H);
    expected.FolderHash(hid);
    expected.TotalHash(Digest(root + a + ab + hid));

    EXPECT_EQ(DocumentText(), expected.Text());
    EXPECT_EQ(outcome.totalHash, Digest(root + a + ab + hid));
    EXPECT_EQ(outcome.folderCount, 4);
    EXPECT_EQ(outcome.fileCount, 6);
    EXPECT_TRUE(outcome.skipped.empty());
    EXPECT_FALSE(platform::Exists(documentPath_ + ".part"));
}

TEST_F(ScanDocumentTest, EmptyRootHoldsOnlyGeneralAndTheDigestOfNothing) {
    tree_.Folder("sub/deeper");
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    ExpectedDocument expected(config_ / "expected.xml");
    expected.General("Demo", "anna");
    expected.TotalHash("d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(DocumentText(), expected.Text());
}

TEST_F(ScanDocumentTest, RootWithoutFilesGivesNumberOneToTheFirstFolderWithFiles) {
    tree_.Folder("d");
    tree_.File("d/one");
    tree_.Folder("e");
    tree_.File("e/two");
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    // d 8277… before e e167….
    EXPECT_EQ(Foldernames(), (std::vector<std::string>{"d", "e"}));
    EXPECT_NE(DocumentText().find("<Folder1>\n        <Foldername>d</Foldername>"), std::string::npos);
}

TEST_F(ScanDocumentTest, FilesAndFoldersFollowTheDigestsOfTheirNamesNotTheirNames) {
    for (const char* name : {"a", "b", "c"}) {
        tree_.File(name);
        tree_.Folder(name + std::string("dir"));
    }
    tree_.Folder("x");
    tree_.Folder("y");
    tree_.Folder("z");
    tree_.File("x/f");
    tree_.File("y/f");
    tree_.File("z/f");
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    EXPECT_EQ(FilenamesIn("RootFolder"), (std::vector<std::string>{"a", "c", "b"}));
    // y 4152…, x 9dd4…, z fbad…
    EXPECT_EQ(Foldernames(), (std::vector<std::string>{"RootFolder", "y", "x", "z"}));
}

TEST_F(ScanDocumentTest, FolderFilterExcludesThatNameAtAnyDepthWithEverythingBelow) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds names that differ in case only, which Windows takes for one";
#endif
    for (const char* folder : {"tmp", "keep/tmp/below", "tmp2", "TMP", "keep"}) tree_.Folder(folder);
    for (const char* file : {"tmp/f", "keep/tmp/f", "keep/tmp/below/f", "tmp2/f", "TMP/f", "keep/f"})
        tree_.File(file);
    ASSERT_EQ(Scan(ScanFilter({"tmp"}, {})).status, ScanStatus::Complete);
    auto names = Foldernames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TMP", "keep", "tmp2"}));
}

TEST_F(ScanDocumentTest, FileFilterTildeAndHiddenRulesLeaveFilesOut) {
    for (const char* file : {"letter.doc", "letter.docx", "a~b.txt", "~$letter.doc", "~x", ".hidden", "plain"})
        tree_.File(file);
    ASSERT_EQ(Scan(ScanFilter({}, {".doc"})).status, ScanStatus::Complete);
    auto names = FilenamesIn("RootFolder");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a~b.txt", "plain"}));
}

TEST_F(ScanDocumentTest, WritesWithinOneSecondGiveTheSameRecordedTime) {
    tree_.File("early", "1", 1);
    tree_.File("late", "2", 999999999);
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    ScanList list = ReadBack();
    const ListFile* early = list.FindFile("RootFolder", "early");
    const ListFile* late = list.FindFile("RootFolder", "late");
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->Time(), late->Time());
    EXPECT_EQ(std::to_string(*early->timeLow), kSomeTimeLow);
}

TEST_F(ScanDocumentTest, FilesOfTenGibibytesOrMoreAreNotRecorded) {
    // Sparse files: they take no disc space.
    tree_.File("limit");
    tree_.File("below");
    std::filesystem::resize_file(tree_.Path("limit"), 10737418240ULL);
    std::filesystem::resize_file(tree_.Path("below"), 10737418239ULL);
    ASSERT_EQ(Scan(ScanFilter(), ListKind::ServerList).status, ScanStatus::Complete);
    ScanList list = ReadBack();
    EXPECT_EQ(list.FindFile("RootFolder", "limit"), nullptr);
    const ListFile* below = list.FindFile("RootFolder", "below");
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(below->size, 10737418239LL);
}

TEST_F(ScanDocumentTest, SymbolicLinksAreNeitherRecordedNorFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#endif
    tree_.Folder("real");
    tree_.File("real/f");
    tree_.File("target");
    std::filesystem::create_symlink(tree_.Path("target"), tree_.Path("link"));
    std::filesystem::create_directory_symlink(tree_.Path("real"), tree_.Path("folderlink"));
    std::filesystem::create_symlink("/nowhere", tree_.Path("dangling"));
    std::filesystem::create_symlink(tree_.Path("target"), tree_.Path("real/inner"));
    std::filesystem::create_symlink(tree_.Path("target"), tree_.Path("~$lock"));  // a lock file's name
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.status, ScanStatus::Complete);
    EXPECT_EQ(Foldernames(), (std::vector<std::string>{"RootFolder", "real"}));
    EXPECT_EQ(FilenamesIn("RootFolder"), (std::vector<std::string>{"target"}));
    // Each one is told, by its path, once.
    std::vector<std::string> links;
    for (const SkippedName& s : outcome.skipped) {
        EXPECT_EQ(s.reason, SkipReason::SymbolicLink) << s.path;
        links.push_back(s.path);
    }
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"dangling", "folderlink", "link", "real/inner"}));
}

// Which files each scan rule records; the filters and every other rule apply to both alike.
TEST_F(ScanDocumentTest, EachScanRuleRecordsItsOwnFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds names that differ in case only, which Windows takes for one";
#endif
    struct Case {
        const char* path;
        const char* bytes;
        bool plain;     // recorded under ScanRule::Plain
        bool extended;  // recorded under ScanRule::EmptyAndDotFiles
    };
    const Case cases[] = {
        {"plain.txt", "x", true, true},
        {"empty.txt", "", false, true},
        {"pkg/__init__.py", "", false, true},
        {".gitignore", "build/", false, true},
        {"src/.editorconfig", "root = true", false, true},
        {"src/.empty", "", false, true},
        {".git/HEAD", "ref", true, true},  // a dot folder is walked under both rules
        {".git/.keep", "", false, true},
        // The client's own files in the root, by exact name; the same names deeper down are the
        // user's.
        {".directory", "[Desktop Entry]", false, false},
        {".quillet-folder.svg", "<svg/>", false, false},
        {"sub/.directory", "[Desktop Entry]", false, true},
        {"sub/.quillet-folder.svg", "<svg/>", false, true},
        {".Directory", "x", false, true},
        // The lock files and the filters hold under both rules.
        {"~$letter.doc", "", false, false},
        {".cache.tmp", "x", false, false},
    };
    for (const Case& c : cases) {
        const std::string path = c.path;
        if (const auto slash = path.rfind('/'); slash != std::string::npos) tree_.Folder(path.substr(0, slash));
        tree_.File(path, c.bytes);
    }
    for (const ScanRule rule : {ScanRule::Plain, ScanRule::EmptyAndDotFiles}) {
        SCOPED_TRACE(rule == ScanRule::Plain ? "plain rule" : "empty and dot files");
        ASSERT_EQ(Scan(ScanFilter({}, {".tmp"}, rule), ListKind::ServerList).status, ScanStatus::Complete);
        ScanList list = ReadBack();
        for (const Case& c : cases) {
            const std::string path = c.path;
            const auto slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "RootFolder" : path.substr(0, slash);
            const ListFile* file = list.FindFile(folder, path.substr(slash == std::string::npos ? 0 : slash + 1));
            const bool expected = rule == ScanRule::Plain ? c.plain : c.extended;
            EXPECT_EQ(file != nullptr, expected) << path;
            if (file != nullptr) {
                EXPECT_EQ(file->size.value_or(-1), static_cast<std::int64_t>(std::string_view(c.bytes).size())) << path;
            }
        }
    }
}

TEST_F(ScanDocumentTest, NamesAListCannotCarryAreSkippedAndReported) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds names Windows refuses (backslash, control characters)";
#endif
    tree_.File("back\\slash");
    tree_.File("tab\tname");
    tree_.File("\xff\xfe");
    tree_.File("fine");
    tree_.Folder("RootFolder");
    tree_.File("RootFolder/inside");
    tree_.Folder("deep/RootFolder");
    tree_.File("deep/RootFolder/ok");
    tree_.Folder("bad\x01" "folder");
    tree_.File("bad\x01" "folder/f");
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.status, ScanStatus::Complete);
    EXPECT_EQ(FilenamesIn("RootFolder"), (std::vector<std::string>{"fine"}));
    EXPECT_EQ(FilenamesIn("deep\\RootFolder"), (std::vector<std::string>{"ok"}));
    const std::vector<std::pair<std::string, SkipReason>> skipped = SortedSkips(outcome);
    const std::vector<std::pair<std::string, SkipReason>> expected = {
        {"RootFolder", SkipReason::RootFolderCollision},
        {"back\\slash", SkipReason::UnsafeName},
        {"bad\x01" "folder", SkipReason::UnsafeName},
        {"tab\tname", SkipReason::UnsafeName},
        {"\xff\xfe", SkipReason::UnsafeName},
    };
    EXPECT_EQ(skipped, expected);
}

TEST_F(ScanDocumentTest, ServerListCarriesSizesAndRefusedWriteRights) {
    tree_.File("top", "12345");
    tree_.Folder("readonly");
    tree_.File("readonly/f", "xy");
    request_.folderWritable = [](std::string_view foldername) { return foldername != "readonly"; };
    ASSERT_EQ(Scan(ScanFilter(), ListKind::ServerList).status, ScanStatus::Complete);
    const std::string text = DocumentText();
    EXPECT_NE(text.find("<Foldername>readonly</Foldername>\n        <FolderWrite>false</FolderWrite>\n        <File1>"),
              std::string::npos);
    EXPECT_NE(text.find("<TimeHigh>" + std::string(kSomeTimeHigh) + "</TimeHigh>\n            <Size>5</Size>"),
              std::string::npos);
    EXPECT_EQ(text.find("<FolderWrite>", text.find("RootFolder")), text.find("<FolderWrite>"));
    ScanList list = ReadBack();
    EXPECT_TRUE(list.IsFolderWritable("RootFolder"));
    EXPECT_FALSE(list.IsFolderWritable("readonly"));
    EXPECT_EQ(list.FindFile("readonly", "f")->size, 2);
}

TEST_F(ScanDocumentTest, ServerListOfTheSameTreeHasTheSameHashes) {
    tree_.File("top", "12345");
    tree_.Folder("A/B");
    tree_.File("A/B/f", "xy", 2000000000);
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    const ScanList local = ReadBack();
    request_.folderWritable = [](std::string_view) { return false; };
    ASSERT_EQ(Scan(ScanFilter(), ListKind::ServerList).status, ScanStatus::Complete);
    const ScanList server = ReadBack();
    EXPECT_EQ(server.TotalHash(), local.TotalHash());
    ASSERT_EQ(server.Folders().size(), 2u);
    for (const auto& folder : server.Folders()) EXPECT_EQ(folder.hash, local.FolderHashOf(folder.name));
}

TEST_F(ScanDocumentTest, ScanResultHasNeitherSizesNorWriteRights) {
    tree_.File("top", "12345");
    request_.folderWritable = [](std::string_view) { return false; };
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    EXPECT_EQ(DocumentText().find("<Size>"), std::string::npos);
    EXPECT_EQ(DocumentText().find("<FolderWrite>"), std::string::npos);
}

TEST_F(ScanDocumentTest, ReadingTheDocumentBackFindsEveryEntryAndTheTotalHash) {
    tree_.Folder("x/y");
    tree_.File("r");
    tree_.File("x/y/deep", "d", 3000000000);
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.status, ScanStatus::Complete);
    ScanList list = ReadBack();
    EXPECT_EQ(list.TotalHash(), outcome.totalHash);
    EXPECT_EQ(list.ProjectName(), "Demo");
    EXPECT_EQ(list.UserName(), "anna");
    const ListFile* deep = list.FindFile("x\\y", "deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Time()->Value(), 133444736000000000ULL + 3 * 10000000ULL);
    EXPECT_EQ(list.FolderHashOf("x\\y"), Digest("x/y" "deep" + std::to_string(deep->Time()->low) +
                                                std::to_string(deep->Time()->high)));
    EXPECT_EQ(list.FindFolder("x"), nullptr);  // only subfolders: no element
}

TEST_F(ScanDocumentTest, StopFlagEndsTheWalkAndStillFinishesTheDocument) {
    tree_.File("a");
    std::atomic<bool> stop{true};
    request_.stop = &stop;
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(outcome.status, ScanStatus::Stopped);
    EXPECT_TRUE(outcome.Written());
    ScanList list = ReadBack();
    EXPECT_TRUE(list.Folders().empty());
    EXPECT_EQ(list.TotalHash(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(ScanDocumentTest, MissingRootFailsAndLeavesThePreviousDocument) {
    tree_.File("a");
    ASSERT_EQ(Scan().status, ScanStatus::Complete);
    const std::string before = DocumentText();
    request_.rootFolder = tree_.Path("gone");
    const ScanOutcome outcome = WriteScanDocument(request_, documentPath_);
    EXPECT_EQ(outcome.status, ScanStatus::RootMissing);
    EXPECT_FALSE(outcome.Written());
    EXPECT_EQ(DocumentText(), before);
}

TEST_F(ScanDocumentTest, DocumentInAMissingFolderCannotBeCreated) {
    tree_.File("a");
    documentPath_ = config_ / "no/such/folder/Scanresult.xml";
    const ScanOutcome outcome = Scan();
    EXPECT_EQ(outcome.status, ScanStatus::CannotCreateDocument);
    EXPECT_EQ(outcome.failedPath, documentPath_);
}

TEST_F(ScanDocumentTest, UnreadableFolderVoidsTheScanInsteadOfReadingAsEmpty) {
    tree_.File("a");
    tree_.Folder("locked");
    tree_.File("locked/f");
    std::filesystem::permissions(tree_.Path("locked"), std::filesystem::perms::none);
    if (platform::ListFolderEntries(tree_.Path("locked"))) {
        std::filesystem::permissions(tree_.Path("locked"), std::filesystem::perms::owner_all);
        GTEST_SKIP() << "this user reads folders without permission (root)";
    }
    const ScanOutcome outcome = Scan();
    std::filesystem::permissions(tree_.Path("locked"), std::filesystem::perms::owner_all);
    EXPECT_EQ(outcome.status, ScanStatus::UnreadableFolder);
    EXPECT_EQ(outcome.failedPath, tree_.Path("locked"));
    EXPECT_TRUE(outcome.accessDenied);
    EXPECT_FALSE(platform::Exists(documentPath_));
    EXPECT_FALSE(platform::Exists(documentPath_ + ".part"));
}

TEST_F(ScanDocumentTest, NamesAServerCannotStoreAreSkippedOnceWhileTheirNeighboursAreRecorded) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds the names Windows refuses, which it is about";
#endif
    const std::string longest(255 - 32 - std::string("RootFolder").size(), 'n');
    tree_.File("colon:star*q?.txt");
    tree_.File("trailing dot.");
    tree_.File("trailing blank ");
    tree_.File("nul.txt");
    tree_.File("Com7");
    tree_.File(longest);         // exactly fits one request
    tree_.File(longest + "x");   // one byte too many
    tree_.File("COM0");          // not a device
    tree_.File("console");
    tree_.Folder("pipe|folder");
    tree_.File("pipe|folder/inside");
    tree_.File("fine.txt");
    const ScanOutcome outcome = Scan();
    ASSERT_EQ(outcome.status, ScanStatus::Complete);
    std::vector<std::string> recorded = FilenamesIn("RootFolder");
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, (std::vector<std::string>{"COM0", "console", "fine.txt", longest}));
    const std::vector<std::pair<std::string, SkipReason>> skipped = SortedSkips(outcome);
    const std::vector<std::pair<std::string, SkipReason>> expected = {
        {"Com7", SkipReason::UnstorableName},
        {"colon:star*q?.txt", SkipReason::UnstorableName},
        {longest + "x", SkipReason::PathTooLong},
        {"nul.txt", SkipReason::UnstorableName},
        {"pipe|folder", SkipReason::UnstorableName},
        {"trailing blank ", SkipReason::UnstorableName},
        {"trailing dot.", SkipReason::UnstorableName},
    };
    EXPECT_EQ(skipped, expected);
}

TEST_F(ScanDocumentTest, FolderBeyondTheRequestLimitIsSkippedWithOneWarningAndTheRestIsRecorded) {
#ifdef _WIN32
    GTEST_SKIP() << "the fixture walks into the tree by the current folder, which Windows limits to 260 characters";
#endif
    // Made step by step from inside, as no single path to it may be given.
    tree_.File("a");
    const std::string segment(200, 'd');
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(tree_.Root());
    for (int i = 0; i < 22; ++i) {
        std::filesystem::create_directory(segment);
        std::filesystem::current_path(segment);
    }
    { std::ofstream("f") << "deep"; }
    std::filesystem::current_path(previous);

    const ScanOutcome outcome = Scan();
    EXPECT_EQ(outcome.status, ScanStatus::Complete);
    EXPECT_EQ(FilenamesIn("RootFolder"), (std::vector<std::string>{"a"}));
    ASSERT_EQ(outcome.skipped.size(), 1u);  // the first folder too deep, nothing below it
    EXPECT_EQ(outcome.skipped[0].path, segment + "/" + segment);
    EXPECT_EQ(outcome.skipped[0].reason, SkipReason::PathTooLong);
    // Removed from inside for the same reason.
    std::filesystem::current_path(tree_.Root());
    for (int i = 0; i < 22; ++i) std::filesystem::current_path(segment);
    std::filesystem::remove("f");
    for (int i = 0; i < 22; ++i) {
        std::filesystem::current_path("..");
        std::filesystem::remove(segment);
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace quillet::scan
