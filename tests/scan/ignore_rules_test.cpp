#include "scan/ignore_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::scan {
namespace {

// The patterns of an ignore file, a path below the root ("/" between components), whether it is a
// folder, and whether the patterns ignore it.
struct IgnoreCase {
    const char* patterns;
    const char* path;
    bool folder;
    bool ignored;
};

// Walks path as a scan would: every folder on the way entered, then the last component asked as
// a file or a folder.
bool Ignored(const IgnoreRules& rules, std::string_view path, bool folder) {
    std::optional<IgnoreRules::FolderState> state = rules.Root();
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos) return folder ? !rules.EnterFolder(*state, name) : rules.IgnoresFile(*state, name);
        state = rules.EnterFolder(*state, name);
        if (!state) return true;  // a folder on the way is ignored
        start = end + 1;
    }
}

const IgnoreCase kCases[] = {
    // A name pattern matches at any depth, files and folders alike.
    {"*.log", "a.log", false, true},
    {"*.log", "deep/down/a.log", false, true},
    {"*.log", "a.log.txt", false, false},
    {"*.log", "logs", true, false},
    {"build", "build", true, true},
    {"build", "src/build", false, true},
    {"build", "build/x.o", false, true},
    {"build", "rebuild", false, false},
    // "?" is one character, a UTF-8 one too; classes and their negation.
    {"?.txt", "a.txt", false, true},
    {"?.txt", "ab.txt", false, false},
    {"?.txt", "\xC3\xA4.txt", false, true},
    {"[abc].txt", "b.txt", false, true},
    {"[abc].txt", "d.txt", false, false},
    {"[a-c]x", "cx", false, true},
    {"[!a-c]x", "cx", false, false},
    {"[^a-c]x", "dx", false, true},
    {"[]]", "]", false, true},
    {"[ab", "[ab", false, true},  // no closing bracket: literal
    {"\\*.txt", "*.txt", false, true},
    {"\\*.txt", "a.txt", false, false},
    {"ab*ba", "aba", false, false},
    {"ab*ba", "abba", false, true},
    {"a*\xC3\xA4", "ab\xC3\xA4", false, true},
    {"*.o", "x.od", false, false},
    // Case counts.
    {"*.LOG", "a.log", false, false},
    // A trailing "/" matches folders only.
    {"out/", "out", true, true},
    {"out/", "out", false, false},
    {"out/", "src/out/x", false, true},
    // A leading "/" or one in the middle anchors to the root.
    {"/todo.txt", "todo.txt", false, true},
    {"/todo.txt", "sub/todo.txt", false, false},
    {"doc/*.txt", "doc/a.txt", false, true},
    {"doc/*.txt", "doc/sub/a.txt", false, false},
    {"doc/*.txt", "x/doc/a.txt", false, false},
    {"/cache/", "cache", true, true},
    {"/cache/", "a/cache", true, false},
    // "**" for any number of folders.
    {"**/foo", "foo", false, true},
    {"**/foo", "a/b/foo", false, true},
    {"a/**/b", "a/b", false, true},
    {"a/**/b", "a/x/y/b", false, true},
    {"a/**/b", "x/a/b", false, false},
    {"a/**", "a", true, false},
    {"a/**", "a/x", false, true},
    {"a/**", "a/x/y", false, true},
    {"a/**/*.o", "a/p/q/m.o", false, true},
    {"**/**/x", "x", false, true},
    // The last match decides; "!" re-includes, but never below an ignored folder.
    {"*.log\n!keep.log", "keep.log", false, false},
    {"*.log\n!keep.log", "other.log", false, true},
    {"!keep.log\n*.log", "keep.log", false, true},
    {"logs/\n!logs/keep.log", "logs/keep.log", false, true},
    {"logs/*\n!logs/keep.log", "logs/keep.log", false, false},
    {"logs/*\n!logs/keep.log", "logs/other.log", false, true},
    // Comments, blank lines, escapes, blanks and line ends.
    {"# *.txt\n\n", "a.txt", false, false},
    {"\\#note", "#note", false, true},
    {"\\!bang", "!bang", false, true},
    {"*.txt   ", "a.txt", false, true},
    {"a\\ ", "a ", false, true},
    {"*.txt\r\n", "a.txt", false, true},
    {"\xEF\xBB\xBF*.txt", "a.txt", false, true},
    // "*" matches a leading dot.
    {"*", ".hidden", false, true},
    // The root's own ignore file is never ignored, one deeper is.
    {"*", ".quilletignore", false, false},
    {".*", ".quilletignore", false, false},
    {".quilletignore", "sub/.quilletignore", false, true},
};

TEST(IgnoreRulesTest, PatternsDecideWhatIsIgnoredAsVersionControlDoes) {
    for (const IgnoreCase& c : kCases) {
        const auto parsed = IgnoreRules::Parse(c.patterns, false);
        ASSERT_TRUE(parsed.rules) << c.patterns;
        EXPECT_EQ(Ignored(*parsed.rules, c.path, c.folder), c.ignored)
            << "patterns '" << c.patterns << "', path '" << c.path << "'" << (c.folder ? " (folder)" : "");
    }
}

TEST(IgnoreRulesTest, EditorTempFilesAreIgnoredUnlessTurnedOffOrReincluded) {
    const char* temp[] = {"notes.txt.swp", ".notes.txt.swp", "~$report.docx", "ppt1A2B.tmp", ".~lock.report.odt#"};
    const auto on = IgnoreRules::Parse("", true);
    const auto off = IgnoreRules::Parse("", false);
    ASSERT_TRUE(on.rules && off.rules);
    for (const char* name : temp) {
        EXPECT_TRUE(on.rules->IgnoresFileIn("RootFolder", name)) << name;
        EXPECT_TRUE(on.rules->IgnoresFileIn("a\\b", name)) << name;
        EXPECT_FALSE(off.rules->IgnoresFileIn("RootFolder", name)) << name;
    }
    EXPECT_FALSE(on.rules->IgnoresFileIn("RootFolder", "report.docx"));
    const auto reincluded = IgnoreRules::Parse("!*.tmp\n", true);
    ASSERT_TRUE(reincluded.rules);
    EXPECT_FALSE(reincluded.rules->IgnoresFileIn("RootFolder", "data.tmp"));
}

TEST(IgnoreRulesTest, FoldernamesOfListsAreMatchedAsTheWalkMatchesThem) {
    const auto parsed = IgnoreRules::Parse("build/\n/docs/draft\n", false);
    ASSERT_TRUE(parsed.rules);
    const IgnoreRules& rules = *parsed.rules;
    EXPECT_FALSE(rules.StateOf("build"));
    EXPECT_FALSE(rules.StateOf("src\\build\\deep"));
    EXPECT_FALSE(rules.StateOf("docs\\draft"));
    EXPECT_TRUE(rules.StateOf("RootFolder"));
    EXPECT_TRUE(rules.StateOf("src\\docs\\draft"));
    EXPECT_TRUE(rules.IgnoresFileIn("docs", "draft"));
    EXPECT_FALSE(rules.IgnoresFileIn("src", "draft"));
}

TEST(IgnoreRulesTest, AWatchMayPassOverANameOnlyWhenNothingCanReincludeIt) {
    const auto plain = IgnoreRules::Parse("*.o\n/top.txt\nout/\n", true);
    ASSERT_TRUE(plain.rules);
    EXPECT_TRUE(plain.rules->IgnoresNameEverywhere("x.o"));
    EXPECT_TRUE(plain.rules->IgnoresNameEverywhere("a.swp"));
    EXPECT_FALSE(plain.rules->IgnoresNameEverywhere("top.txt"));  // only at the root
    EXPECT_FALSE(plain.rules->IgnoresNameEverywhere("out"));      // only as a folder
    const auto negated = IgnoreRules::Parse("*.o\n!keep/x.o\n", false);
    ASSERT_TRUE(negated.rules);
    EXPECT_FALSE(negated.rules->IgnoresNameEverywhere("x.o"));
}

TEST(IgnoreRulesTest, EverythingButTheIgnoreFileIsIgnoredAfterARefusal) {
    const IgnoreRules all = IgnoreRules::AllButTheIgnoreFile();
    EXPECT_FALSE(all.IgnoresFileIn("RootFolder", ".quilletignore"));
    EXPECT_TRUE(all.IgnoresFileIn("RootFolder", "a.txt"));
    EXPECT_TRUE(all.IgnoresFileIn("sub", ".quilletignore"));
    EXPECT_FALSE(all.StateOf("sub"));
}

struct RefusedCase {
    std::string text;
    IgnoreFileError::Kind kind;
    int line;
};

TEST(IgnoreRulesTest, AFileBeyondItsBoundsIsRefusedAsAWholeNamingTheLine) {
    std::string many;
    for (std::size_t i = 0; i <= IgnoreRules::kMaxPatterns; ++i) many += "f" + std::to_string(i) + "\n";
    std::string deep;
    for (std::size_t i = 0; i <= IgnoreRules::kMaxComponents; ++i) deep += "a/";
    deep += "b";
    const RefusedCase cases[] = {
        {std::string(IgnoreRules::kMaxFileBytes + 1, '#'), IgnoreFileError::Kind::FileTooLarge, 0},
        {many, IgnoreFileError::Kind::TooManyPatterns, static_cast<int>(IgnoreRules::kMaxPatterns) + 1},
        {"ok\n" + std::string(GlobSegment::kMaxLength + 1, 'x'), IgnoreFileError::Kind::PatternTooLong, 2},
        {deep, IgnoreFileError::Kind::TooManyComponents, 1},
        {"a\tb", IgnoreFileError::Kind::ControlCharacter, 1},
        {std::string("a\0b", 3), IgnoreFileError::Kind::ControlCharacter, 1},
        {"x\ny\\", IgnoreFileError::Kind::LoneBackslash, 2},
    };
    for (const RefusedCase& c : cases) {
        const auto parsed = IgnoreRules::Parse(c.text, true);
        EXPECT_FALSE(parsed.rules) << c.text.substr(0, 40);
        EXPECT_EQ(parsed.error.kind, c.kind) << c.text.substr(0, 40);
        EXPECT_EQ(parsed.error.line, c.line) << c.text.substr(0, 40);
    }
    // At the bounds it is read; a tab in a comment is no pattern.
    std::string full;
    for (std::size_t i = 1; i < IgnoreRules::kMaxPatterns; ++i) full += "f" + std::to_string(i) + "\n";
    EXPECT_TRUE(IgnoreRules::Parse(full + "#\tnote\n" + std::string(GlobSegment::kMaxLength, 'x'), true).rules);
}

TEST(IgnoreRulesTest, MatchingTimeDoesNotExplodeOnPatternsMadeToBacktrack) {
    // Each would take exponential or quadratic steps in a backtracking matcher.
    const std::string name(250, 'a');
    std::string glob;
    for (int i = 0; i < 60; ++i) glob += "*a";
    glob += "b";
    const auto parsed = IgnoreRules::Parse(glob + "\n", false);
    ASSERT_TRUE(parsed.rules);
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(parsed.rules->IgnoresFileIn("RootFolder", name));
}

}  // namespace
}  // namespace quillet::scan
