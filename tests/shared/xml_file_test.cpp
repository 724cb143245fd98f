#include "shared/xml_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <climits>
#include <memory>
#include <string>

namespace quillet {
namespace {

constexpr char kDeclaration[] = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// A document with one value per row of the tables below, under Config/Values.
std::unique_ptr<CXmlFile> LoadValue(const std::string& text) {
    auto xml = std::make_unique<CXmlFile>();
    EXPECT_TRUE(xml->LoadFromText("<Config><Values><V>" + text + "</V></Values></Config>"));
    return xml;
}

const CXmlFile::Path kValues = {"Config", "Values"};

TEST(XmlFileTest, CreateNewWritesOnlyTheDeclaration) {
    test::TempFolder dir;
    std::string path = dir.Write("new.xml", "old content that must go");
    CXmlFile xml;
    ASSERT_TRUE(xml.CreateNew(path, "Root"));
    EXPECT_TRUE(xml.IsLoaded());
    EXPECT_EQ(xml.GetPath(), path);
    std::string onDisk = test::TempFolder::Read(path);
    EXPECT_EQ(onDisk, kDeclaration);
    EXPECT_EQ(onDisk.size(), 38u);
    // The root is there in memory before any Save.
    EXPECT_NE(xml.FindElement({"Root"}), nullptr);
}

TEST(XmlFileTest, SaveAfterCreateNewGivesTheDeclarationAndAnEmptyRoot) {
    test::TempFolder dir;
    std::string path = dir / "new.xml";
    CXmlFile xml;
    ASSERT_TRUE(xml.CreateNew(path, "QuilletClient"));
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(test::TempFolder::Read(path), std::string(kDeclaration) + "\n<QuilletClient/>\n");

    CXmlFile again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_NE(again.FindElement({"QuilletClient"}), nullptr);
}

TEST(XmlFileTest, SaveWritesTheIndentedDocumentAndItLoadsBack) {
    test::TempFolder dir;
    std::string path = dir / "c.xml";
    CXmlFile xml;
    ASSERT_TRUE(xml.CreateNew(path, "Root"));
    ASSERT_TRUE(xml.SetValue({"Root"}, "Interval", "60"));
    ASSERT_TRUE(xml.AddElement({"Root", "Project"}));
    ASSERT_TRUE(xml.SetValue({"Root", "Project"}, "Name", "Büro & Co <1>"));
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(test::TempFolder::Read(path), std::string(kDeclaration) +
                                                 "\n<Root>\n"
                                                 "    <Interval>60</Interval>\n"
                                                 "    <Project>\n"
                                                 "        <Name>Büro &amp; Co &lt;1&gt;</Name>\n"
                                                 "    </Project>\n"
                                                 "</Root>\n");
    EXPECT_EQ(xml.ToText(), test::TempFolder::Read(path));

    CXmlFile again;
    ASSERT_TRUE(again.Load(path));
    EXPECT_EQ(again.GetValue({"Root", "Project"}, "Name"), "Büro & Co <1>");
    EXPECT_EQ(again.GetInt({"Root"}, "Interval", -1), 60);
}

TEST(XmlFileTest, SaveTruncatesALongerFile) {
    test::TempFolder dir;
    std::string path = dir.Write("c.xml", "<Root><A>" + std::string(500, 'x') + "</A></Root>");
    CXmlFile xml;
    ASSERT_TRUE(xml.Load(path));
    ASSERT_TRUE(xml.SetValue({"Root"}, "A", "short"));
    ASSERT_TRUE(xml.Save());
    EXPECT_EQ(test::TempFolder::Read(path), "<Root>\n    <A>short</A>\n</Root>\n");
}

TEST(XmlFileTest, LoadFailsForMissingEmptyAndMalformedFiles) {
    test::TempFolder dir;
    const std::string cases[] = {
        "",
        "   \n",
        "<Root>",
        "<Root></Other>",
        "<Root a=1/>",
        "not xml at all",
        // tinyxml2 takes these without an error; what it keeps would not load again once saved.
        "</Stray>",
        "text</Stray><Root/>",
        "<Root/>text</Stray>",
        "<Root/><![CDATA[beside the root]]>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        CXmlFile xml;
        ASSERT_TRUE(xml.LoadFromText("<Ok/>"));
        EXPECT_FALSE(xml.Load(dir.Write("bad.xml", text)));
        EXPECT_FALSE(xml.IsLoaded());
        EXPECT_EQ(xml.FindElement({"Root"}), nullptr);
        EXPECT_EQ(xml.FindElement({"Ok"}), nullptr);
        EXPECT_FALSE(xml.Save());
        EXPECT_EQ(xml.ToText(), "");
    }
    CXmlFile xml;
    EXPECT_FALSE(xml.Load(dir / "missing.xml"));
    EXPECT_FALSE(xml.Load(dir.Path()));
    EXPECT_FALSE(xml.IsLoaded());
}

TEST(XmlFileTest, NestingBeyondTheParserLimitIsRefusedWithoutACrash) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    CXmlFile xml;
    EXPECT_FALSE(xml.LoadFromText(deep));
    std::string closed = deep;
    for (int i = 0; i < 100000; ++i) closed += "</a>";
    EXPECT_FALSE(xml.LoadFromText(closed));
    EXPECT_FALSE(xml.IsLoaded());
}

TEST(XmlFileTest, AnUnloadedObjectFindsNothingAndChangesNothing) {
    CXmlFile xml;
    EXPECT_FALSE(xml.IsLoaded());
    EXPECT_EQ(xml.FindElement({"Root"}), nullptr);
    EXPECT_EQ(xml.GetValue({"Root"}, "A"), "");
    EXPECT_TRUE(xml.GetBool({"Root"}, "A", true));
    EXPECT_EQ(xml.GetInt({"Root"}, "A", 17), 17);
    EXPECT_EQ(xml.GetLogLevel({"Root"}, "A"), 1);
    EXPECT_FALSE(xml.SetValue({"Root"}, "A", "x"));
    EXPECT_FALSE(xml.SetExistingValue({"Root", "B"}, "A", "x"));
    EXPECT_FALSE(xml.AddElement({"Root", "A"}));
    EXPECT_FALSE(xml.Save());
    EXPECT_EQ(xml.ToText(), "");
}

TEST(XmlFileTest, LoadFromTextLeavesNoPathToSaveTo) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<Root/>"));
    EXPECT_EQ(xml.GetPath(), "");
    EXPECT_FALSE(xml.Save());
}

TEST(XmlFileTest, FindElementTakesTheFirstOfEachNameDownToFiveLevels) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText(
        "<?xml version=\"1.0\"?><!-- c --><R><a><b>first</b></a><a><b>second</b><c/></a>"
        "<d><e><f><g><h><i/></h></g></f></e></d></R>"));
    struct Case {
        CXmlFile::Path path;
        bool found;
    } cases[] = {
        {{"R"}, true},
        {{"R", "a"}, true},
        {{"R", "a", "b"}, true},
        {{"R", "a", "c"}, false},  // only the first <a> is searched
        {{"R", "A"}, false},       // names are case-sensitive
        {{"r"}, false},
        {{"a"}, false},  // not a top-level element
        {{"R", "d", "e", "f", "g"}, true},
        {{"R", "d", "e", "f", "g", "h"}, false},  // depth 6
        {{}, false},
        {{"R", ""}, false},
        {{std::string("R\0x", 3)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(xml.FindElement(c.path) != nullptr, c.found);
    }
    EXPECT_EQ(xml.GetValue({"R", "a"}, "b"), "first");
}

TEST(XmlFileTest, GetValueTrimsAndGivesEmptyForAnythingMissing) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<R><S><A> \t spaced out \r\n</A><W>   </W><E/><N><Child/></N>"
                                 "<C><![CDATA[ raw <text> ]]></C><M>one<!-- x -->two</M>"
                                 "<U>Grüße</U></S></R>"));
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"A", "spaced out"}, {"W", ""}, {"E", ""}, {"N", ""}, {"C", "raw <text>"},
        {"M", "one"},        {"U", "Grüße"}, {"Missing", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xml.GetValue({"R", "S"}, c.name), c.value);
    }
    EXPECT_EQ(xml.GetValue({"R", "Missing"}, "A"), "");
    EXPECT_EQ(xml.GetValue({"R"}, "A"), "");
}

TEST(XmlFileTest, GetBoolReadsTrueYesAndOneInAnyCapitals) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {
        {"TRUE", true}, {"true", true},   {"True", true},  {"yes", true},  {"Yes", true},
        {"yEs", true},  {"1", true},      {"on", false},  {"2", false},
        {"0", false},   {"false", false}, {"no", false},   {"yes!", false}, {"01", false},
        {"truee", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadValue(c.text)->GetBool(kValues, "V", !c.value), c.value);
        EXPECT_EQ(CXmlFile::IsTrueText(c.text), c.value);
    }
    // The value is trimmed before it is read; IsTrueText itself takes the text as it is.
    EXPECT_TRUE(LoadValue(" yes\n")->GetBool(kValues, "V", false));
    EXPECT_FALSE(CXmlFile::IsTrueText(" yes"));
    for (bool defaultValue : {false, true}) {
        EXPECT_EQ(LoadValue("")->GetBool(kValues, "V", defaultValue), defaultValue);
        EXPECT_EQ(LoadValue("  ")->GetBool(kValues, "V", defaultValue), defaultValue);
        EXPECT_EQ(LoadValue("x")->GetBool(kValues, "Missing", defaultValue), defaultValue);
    }
}

TEST(XmlFileTest, GetIntReadsLikeStrtolAndClampsOverflow) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {" 42abc", 42},
        {"-7", -7},
        {"+3", 3},
        {"abc", 0},
        {"-", 0},
        {"+-3", 0},
        {"12 34", 12},
        {"0x1F", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadValue(c.text)->GetInt(kValues, "V", -100), c.value);
    }
    EXPECT_EQ(LoadValue("")->GetInt(kValues, "V", -100), -100);
    EXPECT_EQ(LoadValue(" \n ")->GetInt(kValues, "V", 5), 5);
    EXPECT_EQ(LoadValue("1")->GetInt(kValues, "Missing", 9), 9);
}

TEST(XmlFileTest, GetLogLevelKnowsExactlyErrorWarningAndInfo) {
    struct Case {
        const char* text;
        int level;
    } cases[] = {
        {"Error", 0}, {"Warning", 1}, {"Info", 2}, {"warning", 1}, {"error", 1},
        {"INFO", 1},  {"", 1},        {"2", 1},    {" Info ", 2},  {"Information", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LoadValue(c.text)->GetLogLevel(kValues, "V"), c.level);
    }
    EXPECT_EQ(LoadValue("Info")->GetLogLevel(kValues, "Missing"), 1);
}

TEST(XmlFileTest, SetValueAppendsAMissingElementAndReplacesAnExistingOne) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<R><S><A>old</A><B/><W>  </W><Z/></S></R>"));
    EXPECT_TRUE(xml.SetValue({"R", "S"}, "A", "new"));
    EXPECT_TRUE(xml.SetValue({"R", "S"}, "New", "added"));
    // Present but without text: its text is set, no second element appears.
    EXPECT_TRUE(xml.SetValue({"R", "S"}, "B", "b"));
    EXPECT_TRUE(xml.SetValue({"R", "S"}, "W", "w"));
    EXPECT_TRUE(xml.SetValue({"R"}, "Top", "1"));
    EXPECT_EQ(xml.ToText(),
              "<R>\n"
              "    <S>\n"
              "        <A>new</A>\n"
              "        <B>b</B>\n"
              "        <W>w</W>\n"
              "        <Z/>\n"
              "        <New>added</New>\n"
              "    </S>\n"
              "    <Top>1</Top>\n"
              "</R>\n");
}

TEST(XmlFileTest, SetValueRefusesBadDepthsMissingPathsAndUnwritableNames) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<a><b><c><d/></c></b></a>"));
    std::string before = xml.ToText();
    EXPECT_TRUE(xml.SetValue({"a", "b", "c"}, "v", "3"));
    EXPECT_FALSE(xml.SetValue({"a", "b", "c", "d"}, "v", "4"));
    EXPECT_FALSE(xml.SetValue({}, "v", "0"));
    EXPECT_FALSE(xml.SetValue({"a", "x"}, "v", "x"));
    for (const char* name : {"", "two words", "a<b", "a/b", "q\"", "x=y"}) {
        EXPECT_FALSE(xml.SetValue({"a"}, name, "v")) << name;
    }
    EXPECT_EQ(xml.GetValue({"a", "b", "c"}, "v"), "3");
    EXPECT_EQ(xml.FindElement({"a", "v"}), nullptr);
}

TEST(XmlFileTest, SetExistingValueChangesOnlyWhatIsThere) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<R><S><A>old</A><E/></S><T><A>keep</A></T></R>"));
    EXPECT_TRUE(xml.SetExistingValue({"R", "S"}, "A", "new"));
    EXPECT_EQ(xml.GetValue({"R", "S"}, "A"), "new");
    EXPECT_EQ(xml.GetValue({"R", "T"}, "A"), "keep");
    // An empty element is how an empty value comes back from a saved file.
    EXPECT_TRUE(xml.SetExistingValue({"R", "S"}, "E", "filled"));
    EXPECT_EQ(xml.GetValue({"R", "S"}, "E"), "filled");

    EXPECT_FALSE(xml.SetExistingValue({"R", "S"}, "Missing", "x"));
    EXPECT_FALSE(xml.SetExistingValue({"R", "X"}, "A", "x"));
    EXPECT_FALSE(xml.SetExistingValue({"R"}, "S", "x"));
    EXPECT_FALSE(xml.SetExistingValue({"R", "S", "A"}, "A", "x"));
    EXPECT_EQ(xml.FindElement({"R", "S", "Missing"}), nullptr);
}

TEST(XmlFileTest, AddElementAddsOnceUnderAnExistingParent) {
    CXmlFile xml;
    ASSERT_TRUE(xml.LoadFromText("<R><P><Q/></P></R>"));
    struct Case {
        CXmlFile::Path path;
        bool added;
    } cases[] = {
        {{"R", "New"}, true},
        {{"R", "New"}, false},  // already there now
        {{"R", "P"}, false},
        {{"R", "P", "Inner"}, true},
        {{"R", "P", "Q"}, false},
        {{"R", "Missing", "X"}, false},
        {{"X", "Y"}, false},
        {{"R"}, false},
        {{"R", "P", "Q", "Deep"}, false},
        {{"R", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(xml.AddElement(c.path), c.added);
    }
    EXPECT_EQ(xml.ToText(), "<R>\n    <P>\n        <Q/>\n        <Inner/>\n    </P>\n    <New/>\n</R>\n");
}

TEST(XmlFileTest, CreateNewRefusesAnUnwritableRootOrPath) {
    test::TempFolder dir;
    CXmlFile xml;
    EXPECT_FALSE(xml.CreateNew(dir / "a.xml", ""));
    EXPECT_FALSE(xml.CreateNew(dir / "a.xml", "two words"));
    EXPECT_FALSE(xml.IsLoaded());
    EXPECT_FALSE(xml.CreateNew(dir / "no/such/folder/a.xml", "Root"));
    EXPECT_FALSE(xml.CreateNew(dir.Path(), "Root"));
    EXPECT_FALSE(xml.IsLoaded());
}

TEST(XmlFileTest, LoadRefusesAFileAboveTheSizeCap) {
    test::TempFolder dir;
    std::string path = dir / "huge.xml";
    {
        std::ofstream out(path, std::ios::binary);
        out << "<R>";
        out.seekp(64LL * 1024 * 1024 - 4 + 1);
        out << "</R>";
    }
    CXmlFile xml;
    EXPECT_FALSE(xml.Load(path));
}

}  // namespace
}  // namespace quillet
