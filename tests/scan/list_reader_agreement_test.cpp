// The streaming list reader against the DOM reader it replaced: the same list, the same
// warnings and the same error for every list the scan writes and for hand-written documents that
// bend the numbering and value rules.

#include "scan/list_xml_reader.h"
#include "scan/scan_document.h"
#include "scan/scan_list.h"
#include "tests/scan/dom_list_reader.h"
#include "tests/scan/scan_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::scan {
namespace {

using test::ReadWithDom;
using test::ReferenceList;
using test::ScanTree;

void ExpectSameFile(const scan::ListFile& a, const scan::ListFile& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.timeLow, b.timeLow) << a.name;
    EXPECT_EQ(a.timeHigh, b.timeHigh) << a.name;
    EXPECT_EQ(a.size, b.size) << a.name;
}

void ExpectAgreement(const std::string& text) {
    SCOPED_TRACE(text.size() < 2000 ? text : text.substr(0, 2000));
    const ReferenceList want = ReadWithDom(text);
    const scan::ListReadResult got = scan::ScanList::Parse(text);
    ASSERT_EQ(got.error, want.error);
    if (want.error != scan::ListReadError::None) {
        EXPECT_FALSE(got.list.has_value());
        return;
    }
    ASSERT_TRUE(got.list.has_value());
    const scan::ScanList& list = *got.list;
    EXPECT_EQ(list.TotalHash(), want.totalHash);
    EXPECT_EQ(list.ProjectName(), want.projectName);
    EXPECT_EQ(list.UserName(), want.userName);
    ASSERT_EQ(list.Folders().size(), want.folders.size());
    std::size_t files = 0;
    for (std::size_t i = 0; i < want.folders.size(); ++i) {
        const scan::ListFolder& folder = list.Folders()[i];
        EXPECT_EQ(folder.name, want.folders[i].name);
        EXPECT_EQ(folder.hash, want.folders[i].hash);
        EXPECT_EQ(folder.writable, want.folders[i].writable);
        const auto folderFiles = list.FilesOf(folder);
        ASSERT_EQ(folderFiles.size(), want.folders[i].files.size()) << folder.name;
        for (std::size_t k = 0; k < folderFiles.size(); ++k) ExpectSameFile(folderFiles[k], want.folders[i].files[k]);
        files += folderFiles.size();
    }
    EXPECT_EQ(list.FileCount(), files);
    ASSERT_EQ(list.Warnings().size(), want.warnings.size());
    for (std::size_t i = 0; i < want.warnings.size(); ++i) {
        EXPECT_EQ(list.Warnings()[i].kind, want.warnings[i].kind);
        EXPECT_EQ(list.Warnings()[i].foldername, want.warnings[i].foldername);
        EXPECT_EQ(list.Warnings()[i].filename, want.warnings[i].filename);
    }
}

class ListReaderAgreementTest : public ::testing::Test {
protected:
    std::string Written(scan::ListKind kind) {
        scan::ScanRequest request;
        request.rootFolder = tree_.Root();
        request.projectName = " Demo & <Co> ";
        request.userName = "anna \"a\"";
        request.kind = kind;
        request.folderWritable = [](std::string_view name) { return name.find("Locked") == std::string_view::npos; };
        const std::string path = temp_ / "list.xml";
        EXPECT_EQ(scan::WriteScanDocument(request, path).status, scan::ScanStatus::Complete);
        return quillet::test::TempFolder::Read(path);
    }

    ScanTree tree_;
    quillet::test::TempFolder temp_;
};

TEST_F(ListReaderAgreementTest, EveryListTheScanWritesReadsAlike) {
    const std::vector<std::string> names = {
        "plain.txt", "A & B.odt", "<angle>.txt", "quote \"q\" 'a'.txt", " lead", "trail ", "mid~tilde",
        "\xC3\xA4rger.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "semi;colon&amp;.txt", "]]>cdata-end.txt", "tab\there"};
#ifdef _WIN32
    // The names Windows refuses (<>:"|?*, control characters, a trailing blank) cannot be made there.
    std::vector<std::string> storable;
    for (const std::string& name : names)
        if (name.find_first_of("<>:\"|?*\t") == std::string::npos && name.back() != ' ') storable.push_back(name);
    const std::vector<std::string>& made = storable;
#else
    const std::vector<std::string>& made = names;
#endif
    for (const std::string& folder : {std::string(), std::string("Sub Folder"), std::string("Locked/Deeper & Deeper"),
                                      std::string("\xC3\x9C" "ber")}) {
        if (!folder.empty()) tree_.Folder(folder);
        int n = 0;
        for (const std::string& name : made) {
            ++n;
            tree_.File(folder.empty() ? name : folder + "/" + name, std::string(static_cast<std::size_t>(n), 'x'),
                       static_cast<std::int64_t>(n) * 1000000000LL);
        }
    }
    // Enough files to carry element numbers into several digits and the text over many pieces
    // of the reader's buffer.
    tree_.Folder("Many");
    for (int i = 0; i < 1500; ++i) tree_.File("Many/file " + std::to_string(i) + ".dat", "bytes", i * 1000000000LL);
    for (const scan::ListKind kind : {scan::ListKind::ScanResult, scan::ListKind::ServerList}) {
        const std::string text = Written(kind);
        ASSERT_GT(text.size(), 2 * ListXmlReader::kBufferBytes);
        ExpectAgreement(text);
    }
}

TEST_F(ListReaderAgreementTest, AnEmptyTreesListReadsAlike) { ExpectAgreement(Written(scan::ListKind::ServerList)); }

std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scanresult>\n<General><Projectname> P </Projectname>"
           "<Username>u</Username></General>\n" + body + "</Scanresult>\n";
}
const std::string kTotal = "<TotalHash> 0123456789abcdef0123456789abcdef </TotalHash>";
std::string F(int n, const std::string& inner) {
    return "<File" + std::to_string(n) + ">" + inner + "</File" + std::to_string(n) + ">";
}
std::string Folder(int n, const std::string& inner) {
    return "<Folder" + std::to_string(n) + ">" + inner + "</Folder" + std::to_string(n) + ">";
}
const std::string kA = "<Filename>a</Filename><TimeLow>1</TimeLow><TimeHigh>2</TimeHigh><Size>3</Size>";
const std::string kB = "<Filename>b</Filename><TimeLow> 4 </TimeLow><TimeHigh>x</TimeHigh>";

TEST(ListReaderAgreement, HandWrittenDocumentsReadAlike) {
    const std::vector<std::string> cases = {
        Doc(kTotal),
        Doc(Folder(1, "<Foldername>RootFolder</Foldername>" + F(1, kA) + F(2, kB) + "<FolderHash>h1</FolderHash>") + kTotal),
        // Numbers out of order, twice, with gaps and leading zeros.
        Doc(Folder(2, "<Foldername>Two</Foldername>" + F(2, kB) + F(1, kA)) + Folder(1, "<Foldername>One</Foldername>") +
            Folder(2, "<Foldername>Again</Foldername>") + Folder(4, "<Foldername>Four</Foldername>") +
            Folder(3, "<Foldername></Foldername>") + "<Folder05><Foldername>Z</Foldername></Folder05>" + kTotal),
        Doc(Folder(1, "<Foldername>A</Foldername>" + F(1, kA) + F(3, kB) + F(1, kB)) + kTotal),
        Doc(Folder(1, "<Foldername>A</Foldername>" + F(1, "<Filename></Filename>") + F(2, kA)) + kTotal),
        // Unsafe names are left out with a warning; reading goes on after them.
        Doc(Folder(1, "<Foldername>..\\up</Foldername>" + F(1, kA)) +
            Folder(2, "<Foldername>B</Foldername>" + F(1, "<Filename>../x</Filename>") + F(2, kA)) + kTotal),
        // First element of each name; comments, processing instructions, CDATA, attributes.
        Doc(Folder(1, "<Foldername>A</Foldername><Foldername>B</Foldername><FolderWrite>false</FolderWrite>"
                      "<FolderWrite>true</FolderWrite><FolderHash>h</FolderHash><FolderHash>g</FolderHash>" +
                      F(1, "<Filename><![CDATA[<c&d>]]></Filename><TimeLow>1</TimeLow><TimeLow>9</TimeLow>") +
                      F(2, "<Filename><!-- c -->x<!-- d -->y</Filename>") + F(3, "<Filename><?pi?>z</Filename>")) + kTotal),
        Doc(Folder(1, "<Foldername a=\"1\" b='&amp;'>A</Foldername>" + F(1, "<Filename>n<i/>m</Filename>") +
                      F(2, "<Filename>  spaced &#x41;&#66; &lt;&gt;&quot;&apos; </Filename><Size/>")) + kTotal),
        Doc(Folder(1, "<Foldername>A</Foldername><FolderWrite> false </FolderWrite>" + F(1, kA)) +
            Folder(2, "<Foldername>B</Foldername><FolderWrite>False</FolderWrite>" + F(1, kA)) + kTotal),
        Doc("<Other><Folder1><Foldername>X</Foldername></Folder1></Other>" + kTotal + "<TotalHash>second</TotalHash>"),
        Doc(Folder(1, "<Foldername>A</Foldername>" + F(1, "<Filename>a</Filename><TimeLow>4294967296</TimeLow>"
                                                          "<TimeHigh>4294967295</TimeHigh><Size>-1</Size>") +
                      F(2, "<Filename>b</Filename><Size>9223372036854775808</Size><TimeLow>+1</TimeLow>")) + kTotal),
        std::string("<Scanresult>\r\n<Folder1>\r\n<Foldername>A\r\nB</Foldername>") + F(1, kA) + "</Folder1>" + kTotal +
            "</Scanresult>",
        "<!DOCTYPE x><Other/><Scanresult>" + kTotal + "</Scanresult><Scanresult/>",
        // Errors: no list at all, another root, no total, not well-formed.
        Doc(""),
        Doc("<TotalHash>   </TotalHash>"),
        "<?xml version=\"1.0\"?><scanresult>" + kTotal + "</scanresult>",
        "",
        "   ",
        "<Scanresult>" + kTotal,
        "<Scanresult>" + kTotal + "</Scanresult>text after",
        "<Scanresult>" + kTotal + "</scanresult>",
        "<Scanresult><Folder1></Scanresult>",
        "<Scanresult>" + kTotal + "<!-- open",
        "<Scanresult a=1>" + kTotal + "</Scanresult>",
        "<Scanresult><![CDATA[x" + kTotal + "</Scanresult>",
        std::string("<Scanresult>\0", 13) + kTotal + "</Scanresult>",
    };
    for (const std::string& text : cases) ExpectAgreement(text);
}

}  // namespace
}  // namespace quillet::scan
