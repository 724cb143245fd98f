#include "scan/scan_list.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::scan {
namespace {

constexpr const char* kTotal = "<TotalHash>0123456789abcdef0123456789abcdef</TotalHash>";

std::string Document(const std::string& body, const std::string& total = kTotal) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Scanresult><General><Projectname>Demo</Projectname>"
           "<Username>anna</Username></General>" + body + total + "</Scanresult>";
}

std::string File(int n, const std::string& name, const std::string& low = "1", const std::string& high = "2",
                 const std::string& extra = "") {
    const std::string e = "File" + std::to_string(n);
    return "<" + e + "><Filename>" + name + "</Filename><TimeLow>" + low + "</TimeLow><TimeHigh>" + high +
           "</TimeHigh>" + extra + "</" + e + ">";
}

std::string Folder(int n, const std::string& name, const std::string& files, const std::string& extra = "") {
    const std::string e = "Folder" + std::to_string(n);
    return "<" + e + "><Foldername>" + name + "</Foldername>" + extra + files + "<FolderHash>h" + name +
           "</FolderHash></" + e + ">";
}

ScanList Parsed(const std::string& text) {
    auto result = ScanList::Parse(text);
    EXPECT_EQ(result.error, ListReadError::None) << text;
    if (!result.list) return std::move(*ScanList::Parse(Document("")).list);
    return std::move(*result.list);
}

std::vector<std::string> FolderNames(const ScanList& list) {
    std::vector<std::string> names;
    for (const auto& f : list.Folders()) names.push_back(f.name);
    return names;
}

std::vector<std::string> FileNames(const ScanList& list, const std::string& folder) {
    std::vector<std::string> names;
    if (const ListFolder* f = list.FindFolder(folder)) {
        for (const auto& file : list.FilesOf(*f)) names.push_back(file.name);
    }
    return names;
}

TEST(ScanListTest, FindsFoldersFilesTimesSizesAndHashes) {
    const ScanList list = Parsed(Document(
        Folder(1, "RootFolder", File(1, "a", "3329032192", "31070023", "<Size>12</Size>")) +
        Folder(2, "A\\B", File(1, "x") + File(2, "y", "4294967295", "4294967295"),
               "<FolderWrite>false</FolderWrite>")));
    EXPECT_EQ(list.TotalHash(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(list.ProjectName(), "Demo");
    EXPECT_EQ(list.FileCount(), 3u);
    const ListFile* a = list.FindFile("RootFolder", "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Time()->Value(), 133444736000000000ULL);
    EXPECT_EQ(a->size, 12);
    const ListFile* y = list.FindFile("A\\B", "y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->Time()->Value(), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_FALSE(y->size.has_value());
    EXPECT_EQ(list.FolderHashOf("A\\B"), "hA\\B");
    EXPECT_EQ(list.FolderHashOf("missing"), "");
    EXPECT_TRUE(list.IsFolderWritable("RootFolder"));
    EXPECT_FALSE(list.IsFolderWritable("A\\B"));
    EXPECT_TRUE(list.IsFolderWritable("missing"));
    EXPECT_EQ(list.FindFile("A\\B", "a"), nullptr);
    EXPECT_EQ(list.FindFile("a\\b", "x"), nullptr);  // exact, case-sensitive
    EXPECT_EQ(list.FindFile("RootFolder", "A"), nullptr);
}

TEST(ScanListTest, DocumentsThatAreNoListAreErrorsNotEmptyLists) {
    struct Case {
        std::string text;
        ListReadError error;
    };
    const Case cases[] = {
        {"", ListReadError::CannotLoad},
        {"not xml at all", ListReadError::CannotLoad},
        {"<Scanresult><Folder1>", ListReadError::CannotLoad},
        {"<?xml version=\"1.0\"?><Other>" + std::string(kTotal) + "</Other>", ListReadError::NotAScanList},
        {"<scanresult>" + std::string(kTotal) + "</scanresult>", ListReadError::NotAScanList},
        {Document(Folder(1, "RootFolder", File(1, "a")), ""), ListReadError::MissingTotalHash},
        {Document("", "<TotalHash>  </TotalHash>"), ListReadError::MissingTotalHash},
        {Document("", "<General><TotalHash>x</TotalHash></General>"), ListReadError::MissingTotalHash},
    };
    for (const auto& c : cases) {
        const auto result = ScanList::Parse(c.text);
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_FALSE(result.list.has_value());
    }
}

TEST(ScanListTest, MissingFileGivesCannotLoad) {
    quillet::test::TempFolder dir;
    EXPECT_EQ(ScanList::Load(dir / "missing.xml").error, ListReadError::CannotLoad);
    EXPECT_EQ(ScanList::Load(dir.Write("ok.xml", Document(Folder(1, "A", File(1, "f"))))).list->FileCount(), 1u);
}

TEST(ScanListTest, FoldersAreReadFromOneUpwardsUntilAFoldernameIsMissingOrEmpty) {
    struct Case {
        std::string body;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {Folder(1, "A", File(1, "f")) + Folder(2, "B", File(1, "f")), {"A", "B"}},
        {Folder(1, "A", File(1, "f")) + Folder(3, "C", File(1, "f")), {"A"}},                  // gap
        {Folder(2, "B", File(1, "f")) + Folder(1, "A", File(1, "f")), {"A", "B"}},             // any order
        {Folder(1, "A", "") + "<Folder2><FolderHash>x</FolderHash></Folder2>" + Folder(3, "C", ""), {"A"}},
        {Folder(1, "A", "") + Folder(2, "", "") + Folder(3, "C", ""), {"A"}},
        {Folder(1, "A", "") + Folder(1, "Second", ""), {"A"}},                                 // first counts
        {"<Folder01><Foldername>Z</Foldername></Folder01>" + Folder(1, "A", ""), {"A"}},       // "%d" only
        {"<Folder0><Foldername>Z</Foldername></Folder0>", {}},
        {"<Folder-1><Foldername>Z</Foldername></Folder-1>", {}},
        {"<Folder99999999999999999999><Foldername>Z</Foldername></Folder99999999999999999999>", {}},
        {"<Folder1><Foldername><b>x</b></Foldername></Folder1>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderNames(Parsed(Document(c.body))), c.folders) << c.body;
}

TEST(ScanListTest, FilesAreReadFromOneUpwardsUntilOneLacksAFilename) {
    struct Case {
        std::string files;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {File(1, "a") + File(2, "b"), {"a", "b"}},
        {File(2, "b") + File(1, "a"), {"a", "b"}},
        {File(1, "a") + File(3, "c"), {"a"}},
        {File(1, "a") + "<File2><TimeLow>1</TimeLow></File2>" + File(3, "c"), {"a"}},
        {File(1, "a") + File(1, "again") + File(2, "b"), {"a", "b"}},
        {File(1, "a", "", "") + File(2, "b"), {"a", "b"}},  // no times: still a file of the folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNames(Parsed(Document(Folder(1, "A", c.files))), "A"), c.names) << c.files;
    }
}

TEST(ScanListTest, NumbersThatAreNotPlainDecimalsInRangeReadAsAbsent) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {"0", 0u},           {"4294967295", 4294967295u}, {" 42 ", 42u},  {"007", 7u},
        {"4294967296", {}},  {"-1", {}},                  {"+1", {}},     {"12a", {}},
        {"", {}},            {"0x10", {}},                {"1 2", {}},    {"99999999999999999999999", {}},
    };
    for (const auto& c : cases) {
        const ScanList list = Parsed(Document(Folder(1, "A", File(1, "f", c.text, c.text, "<Size>" + c.text + "</Size>"))));
        const ListFile* f = list.FindFile("A", "f");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->timeLow, c.value) << c.text;
        EXPECT_EQ(f->timeHigh, c.value) << c.text;
        EXPECT_EQ(f->Time().has_value(), c.value.has_value()) << c.text;
    }
    const ScanList big = Parsed(Document(Folder(1, "A", File(1, "f", "1", "1", "<Size>9223372036854775807</Size>") +
                                                        File(2, "g", "1", "1", "<Size>9223372036854775808</Size>"))));
    EXPECT_EQ(big.FindFile("A", "f")->size, 9223372036854775807LL);
    EXPECT_FALSE(big.FindFile("A", "g")->size.has_value());
}

TEST(ScanListTest, OnlyTheExactTextFalseRefusesWriting) {
    struct Case {
        std::string element;
        bool writable;
    };
    const Case cases[] = {
        {"<FolderWrite>false</FolderWrite>", false}, {"<FolderWrite> false </FolderWrite>", false},
        {"<FolderWrite>False</FolderWrite>", true},  {"<FolderWrite>FALSE</FolderWrite>", true},
        {"<FolderWrite>no</FolderWrite>", true},     {"<FolderWrite></FolderWrite>", true},
        {"", true},
    };
    for (const auto& c : cases) {
        const ScanList list = Parsed(Document(Folder(1, "A", File(1, "f"), c.element)));
        EXPECT_EQ(list.IsFolderWritable("A"), c.writable) << c.element;
    }
}

TEST(ScanListTest, TheFirstOfTwoEqualNamesIsFound) {
    const ScanList list = Parsed(Document(Folder(1, "A", File(1, "f", "1") + File(2, "f", "2")) +
                                          Folder(2, "A", File(1, "f", "3") + File(2, "g", "4"))));
    EXPECT_EQ(list.Folders().size(), 2u);
    EXPECT_EQ(list.FindFile("A", "f")->timeLow, 1u);
    // The folder found is the first; the second's files are not reached by name.
    EXPECT_EQ(list.FindFile("A", "g"), nullptr);
    EXPECT_EQ(list.FolderHashOf("A"), "hA");
}

TEST(ScanListTest, NamesThatWouldLeaveTheRootAreSkippedWithAWarning) {
    const ScanList list = Parsed(Document(
        Folder(1, "..\\..\\etc", File(1, "passwd")) + Folder(2, "\\abs", File(1, "f")) +
        Folder(3, "C:\\Windows", File(1, "f")) + Folder(4, "A/../..", File(1, "f")) +
        Folder(5, "Good", File(1, "..") + File(2, "sub/evil") + File(3, "ok") + File(4, "a\\b") +
                              File(5, "tab&#9;name") + File(6, "also-ok"))));
    EXPECT_EQ(FolderNames(list), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(FileNames(list, "Good"), (std::vector<std::string>{"ok", "also-ok"}));
    std::vector<std::pair<std::string, std::string>> warned;
    for (const auto& w : list.Warnings()) {
        warned.emplace_back(w.foldername, w.filename);
        EXPECT_EQ(w.kind, w.filename.empty() ? ListWarning::Kind::UnsafeFoldername : ListWarning::Kind::UnsafeFilename);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"..\\..\\etc", ""}, {"\\abs", ""}, {"C:\\Windows", ""}, {"A/../..", ""},
        {"Good", ".."},      {"Good", "sub/evil"}, {"Good", "a\\b"}, {"Good", "tab\tname"},
    };
    EXPECT_EQ(warned, expected);
}

TEST(ScanListTest, NamesKeepTheirBlanksAndEntities) {
    const ScanList list = Parsed(Document(Folder(1, " A &amp; B", File(1, " lead &lt;1&gt;"))));
    EXPECT_NE(list.FindFile(" A & B", " lead <1>"), nullptr);
}

TEST(ScanListTest, MovingAListKeepsItsIndex) {
    auto result = ScanList::Parse(Document(Folder(1, "A", File(1, "short") + File(2, std::string(100, 'l')))));
    ScanList moved = std::move(*result.list);
    result.list.reset();
    EXPECT_NE(moved.FindFile("A", "short"), nullptr);
    EXPECT_NE(moved.FindFile("A", std::string(100, 'l')), nullptr);
}

}  // namespace
}  // namespace quillet::scan
