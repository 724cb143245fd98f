#include "scan/scan_list_builder.h"

#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "tests/scan/same_list.h"
#include "tests/scan/scan_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::scan {
namespace {

using test::ScanTree;

// The list built beside the document is the one that reading the document gives, for names the
// document must escape or keep as they are, for names the scan refuses, and for both kinds.
TEST(ScanListBuilderTest, TheListBuiltBesideTheDocumentIsTheDocumentReadBack) {
#ifdef _WIN32
    GTEST_SKIP() << "its tree holds names Windows refuses (a tab)";
#endif
    ScanTree tree;
    tree.File("plain.txt", "12345");
    tree.File("a&b'c;d", "x", 7);
    tree.File(" lead and trail", "y", 1000000000);
    tree.File("\xc3\xbc" "ber \xe2\x82\xac", "z");
    tree.File("tab\there");  // refused by the scan
    tree.Folder("Sub/Deeper");
    tree.File("Sub/Deeper/f1", "1");
    tree.File("Sub/Deeper/f2", "22");
    tree.Folder("Locked");
    tree.File("Locked/l", "l");
    tree.Folder("Empty");

    const struct {
        const char* what;
        ListKind kind;
        std::string listKey;
    } cases[] = {
        {"a local scan", ListKind::ScanResult, ""},
        {"a server list", ListKind::ServerList, ""},
        {"a server list with its key", ListKind::ServerList, std::string(32, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        quillet::test::TempFolder config;
        const std::string path = config / "list.xml";
        ScanRequest request;
        request.rootFolder = tree.Root();
        request.projectName = "Demo & Co";
        request.userName = "anna";
        request.kind = c.kind;
        request.listKey = c.listKey;
        request.folderWritable = [](std::string_view foldername) { return foldername != "Locked"; };
        ScanListBuilder builder(request);
        const ScanOutcome outcome = WriteScanDocument(request, path, &builder);
        ASSERT_TRUE(outcome.Written());
        std::optional<ScanList> built = builder.Take();
        ASSERT_TRUE(built);
        ListReadResult read = ScanList::Load(path);
        ASSERT_TRUE(read.list);
        EXPECT_EQ(read.list->FileCount(), 7u);
        EXPECT_EQ(built->TotalHash(), outcome.totalHash);
        test::ExpectSameList(*built, *read.list);
        EXPECT_EQ(built->IsFolderWritable("Locked"), c.kind != ListKind::ServerList);
    }
}

TEST(ScanListBuilderTest, NoListBeforeTheTotalAndOnlyOnceAfterIt) {
    ScanRequest request;
    request.kind = ListKind::ServerList;
    ScanListBuilder builder(request);
    builder.BeginFolder(1, "RootFolder");
    builder.AddFile(1, {"f", ListTime{1, 2}, 3});
    builder.EndFolder("0123");
    EXPECT_FALSE(builder.Take());
    builder.Finish("abcd");
    std::optional<ScanList> list = builder.Take();
    ASSERT_TRUE(list);
    ASSERT_NE(list->FindFile("RootFolder", "f"), nullptr);
    EXPECT_EQ(list->FindFile("RootFolder", "f")->size, 3);
    EXPECT_FALSE(builder.Take());
}

// Names that a list read from outside would leave out are left out of a built list too.
TEST(ScanListBuilderTest, UnsafeNamesAreLeftOutAndReportedAsTheReaderDoes) {
    ScanRequest request;
    ScanListBuilder builder(request);
    builder.BeginFolder(1, "..\\up");
    builder.AddFile(1, {"f", ListTime{1, 2}, 3});
    builder.EndFolder("01");
    builder.BeginFolder(2, "Good");
    builder.AddFile(1, {"..", ListTime{1, 2}, 3});
    builder.AddFile(2, {"ok", ListTime{1, 2}, 3});
    builder.EndFolder("02");
    builder.Finish("03");
    std::optional<ScanList> list = builder.Take();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Folders().size(), 1u);
    EXPECT_EQ(list->FileCount(), 1u);
    EXPECT_NE(list->FindFile("Good", "ok"), nullptr);
    EXPECT_FALSE(list->FindFile("Good", "ok")->size);  // a local scan carries no size
    ASSERT_EQ(list->Warnings().size(), 2u);
    EXPECT_EQ(list->Warnings()[0].kind, ListWarning::Kind::UnsafeFoldername);
    EXPECT_EQ(list->Warnings()[1].filename, "..");
}

}  // namespace
}  // namespace quillet::scan
