#include "scan/list_xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::scan {
namespace {

// Hands the text out a byte at a time: every token is cut at every place.
class TrickleSource final : public XmlByteSource {
public:
    explicit TrickleSource(std::string text) : text_(std::move(text)) {}
    std::ptrdiff_t Read(char* out, std::size_t size) override {
        if (at_ == text_.size() || size == 0) return 0;
        *out = text_[at_++];
        return 1;
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

// The events as text: "<a", "'text'", "?", "/a", "$" at the end, "!" for an error.
std::string Events(XmlByteSource& source) {
    ListXmlReader reader(source);
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
        switch (reader.Next()) {
            case XmlEvent::StartElement: out += "<" + reader.Name() + " "; break;
            case XmlEvent::Text: out += "'" + reader.Text() + "' "; break;
            case XmlEvent::Other: out += "? "; break;
            case XmlEvent::EndElement: out += "/" + reader.Name() + " "; break;
            case XmlEvent::End: return out + "$";
            case XmlEvent::Error: return out + "!";
            case XmlEvent::Comment: return out + "comment handed out";
        }
    }
    return out + "endless";
}

std::string Events(const std::string& text) {
    XmlTextSource source(text);
    return Events(source);
}

TEST(ListXmlReaderTest, HandsOutElementsAndDecodedTextWhereverThePiecesAreCut) {
    const std::string text =
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\n<r a=\"1\" b='&lt;'>\n  <n>A &amp; B&#x20;&#67;\r\nx</n>"
        "<!-- a -- comment --->  <e/><c><![CDATA[<]>]]]></c>\n</r>\n";
    const std::string want = "? ? <r <n 'A & B C\nx' /n <e /e <c '<]>]' /c /r $";
    EXPECT_EQ(Events(text), want);
    TrickleSource trickle(text);
    EXPECT_EQ(Events(trickle), want);
}

TEST(ListXmlReaderTest, RefusesWhatIsNotWellFormedOrPastItsBounds) {
    const std::string deep = [] {
        std::string s;
        for (std::size_t i = 0; i <= ListXmlReader::kMaxDepth; ++i) s += "<d>";
        return s;
    }();
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {"", "!"},
        {"  \n", "!"},
        {"<r></r></x>", "<r /r !"},
        {"<r></r>tail", "<r /r !"},
        {"lead<r/>", "!"},
        {"<r><a></r>", "<r <a !"},
        {"<r>", "<r !"},
        {"<r>&unknown;</r>", "<r !"},
        {"<r>&#0;</r>", "<r !"},
        {"<r>&#x110000;</r>", "<r !"},
        {"<r>&#xD800;</r>", "<r !"},
        {"<r>&amp</r>", "<r !"},
        {std::string("<r>a\0b</r>", 10), "<r !"},
        {"<r a=1/>", "!"},
        {"<r a=\"1\"b=\"2\"/>", "!"},
        {"<r a=\"<\"/>", "!"},
        {"<r><?pi?></r>", "<r !"},
        {"<r><!DOCTYPE x></r>", "<r !"},
        {"<![CDATA[x]]><r/>", "!"},
        {"<r><!-- open</r>", "<r !"},
        {"<1r/>", "!"},
        {"<" + std::string(ListXmlReader::kMaxNameBytes + 1, 'n') + "/>", "!"},
        {"<" + std::string(ListXmlReader::kMaxNameBytes, 'n') + "/>",
         "<" + std::string(ListXmlReader::kMaxNameBytes, 'n') + " /" + std::string(ListXmlReader::kMaxNameBytes, 'n') + " $"},
        {"<r>" + std::string(ListXmlReader::kMaxTextBytes + 1, 't') + "</r>", "<r !"},
        {"<r>" + std::string(ListXmlReader::kMaxTextBytes, 't') + "</r>",
         "<r '" + std::string(ListXmlReader::kMaxTextBytes, 't') + "' /r $"},
        {deep, std::string(ListXmlReader::kMaxDepth * 3, ' ').replace(0, std::string::npos, [] {
             std::string s;
             for (std::size_t i = 0; i < ListXmlReader::kMaxDepth; ++i) s += "<d ";
             return s;
         }()) + "!"},
    };
    for (const auto& c : cases) EXPECT_EQ(Events(c.text), c.want) << c.text.substr(0, 80);
}

TEST(ListXmlReaderTest, AnErrorStaysAnError) {
    XmlTextSource source("<r>&bad;</r><r/>");
    ListXmlReader reader(source);
    EXPECT_EQ(reader.Next(), XmlEvent::StartElement);
    EXPECT_EQ(reader.Next(), XmlEvent::Error);
    EXPECT_FALSE(reader.ErrorText().empty());
    EXPECT_EQ(reader.Next(), XmlEvent::Error);
}

}  // namespace
}  // namespace quillet::scan
