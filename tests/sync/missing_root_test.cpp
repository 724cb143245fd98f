// Whether a missing root is offered to be made, and the line that tells a client without a desktop
// how to make it.

#include "client/sync/missing_root.h"

#include "shared/message_table.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet::sync {
namespace {

using quillet::test::TempFolder;

constexpr const char* kTotal = "<TotalHash>0123456789abcdef0123456789abcdef</TotalHash>";

std::string List(const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Scanresult><General><Projectname>Demo</Projectname>"
                       "<Username>anna</Username></General>") +
           body + kTotal + "</Scanresult>";
}

const std::string kEmpty = List("");
const std::string kOneFile = List(
    "<Folder1><Foldername>RootFolder</Foldername><File1><Filename>a.txt</Filename><TimeLow>1</TimeLow>"
    "<TimeHigh>2</TimeHigh></File1><FolderHash>h</FolderHash></Folder1>");
const std::string kFoldersOnly = List("<Folder1><Foldername>RootFolder</Foldername><FolderHash>h</FolderHash></Folder1>");
const std::string kDamaged = "<Scanresult><Folder1>";

TEST(MissingRootTest, OfferedOnlyWhenNeitherTheLastScanNorTheLastSessionsListHeldAFile) {
    const struct {
        const char* what;
        std::optional<std::string> last;      // the scan of the last cycle; nullopt: no file
        std::optional<std::string> previous;  // the list of the last successful session
        bool offered;
    } cases[] = {
        {"a new installation", std::nullopt, std::nullopt, true},
        {"empty scans only", kEmpty, kEmpty, true},
        {"folders without files", kFoldersOnly, std::nullopt, true},
        {"the last scan held a file", kOneFile, std::nullopt, false},
        {"the last session's list held a file", kEmpty, kOneFile, false},
        {"a damaged list says nothing for sure", kDamaged, std::nullopt, false},
        {"a damaged earlier list either", std::nullopt, kDamaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder config;
        SyncListPaths paths;
        paths.localScan = config / "Scanresult_1_Demo.xml";
        paths.previousLocalScan = paths.localScan + ".old";
        if (c.last) (void)config.Write("Scanresult_1_Demo.xml", *c.last);
        if (c.previous) (void)config.Write("Scanresult_1_Demo.xml.old", *c.previous);
        EXPECT_EQ(NoScanEverFoundFiles(paths), c.offered);
    }
}

TEST(MissingRootTest, TheHintNamesTheProjectAndACommandThatMakesThePathAsItIs) {
    const struct {
        std::uint16_t language;
        const char* root;
        const char* hint;
    } cases[] = {
        {0x0409, "/home/anna/Office",
         "Project 'Office': if this is the right place, create the folder and the next cycle synchronises it: "
         "mkdir -p '/home/anna/Office'"},
        {0x0407, "/home/anna/Anna's $HOME `x`",
         "Projekt 'Office': wenn das der richtige Ort ist, den Ordner anlegen; der n\xC3\xA4" "chste Zyklus gleicht "
         "ihn ab: mkdir -p '/home/anna/Anna'\\''s $HOME `x`'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        MessageTable messages;
        LoadMessageTable(messages, c.language);
        EXPECT_EQ(CreateRootHint(messages, "Office", c.root), c.hint);
    }
    EXPECT_EQ(ShellQuoted(""), "''");
    EXPECT_EQ(ShellQuoted("''"), "''\\'''\\'''");
}

}  // namespace
}  // namespace quillet::sync
