#pragma once
// ListXmlReader: a pull reader of the XML that the lists are written in. It hands out one event
// at a time (an element opens, a text, something else, an element closes) and reads its input in
// fixed pieces, so a list of any size is read with memory for the current piece, one text and the
// names of the open elements, never the whole document.
//
// What it accepts is well-formed XML as the lists need it: a declaration, processing
// instructions before the first element and a DOCTYPE line outside the elements (handed out as
// Other), comments anywhere (passed over), elements with attributes
// (skipped), character data and CDATA sections. Text is handed out with the five named entities
// and numeric character references decoded and line ends made "\n". Text that holds only blanks
// and stands before a tag is dropped, as the document printer writes it between elements. Every
// length is bounded: an element name (kMaxNameBytes), a text (kMaxTextBytes), the nesting
// (kMaxDepth), the whole input (kMaxDocumentBytes). Anything else (a tag that does not match, an
// unknown entity, a NUL byte, text beside the top-level elements, an input that ends inside an
// element or holds no element) ends reading with Error.

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::scan {

// Where the bytes come from.
class XmlByteSource {
public:
    virtual ~XmlByteSource() = default;
    // Up to size bytes into out; 0 at the end; -1 when reading failed.
    [[nodiscard]] virtual std::ptrdiff_t Read(char* out, std::size_t size) = 0;
};

// A file, read piece by piece. Open() false when it cannot be opened.
class XmlFileSource final : public XmlByteSource {
public:
    [[nodiscard]] bool Open(const std::string& path);
    [[nodiscard]] std::ptrdiff_t Read(char* out, std::size_t size) override;

private:
    platform::File file_;
};

// Bytes in memory; text must outlive the source.
class XmlTextSource final : public XmlByteSource {
public:
    explicit XmlTextSource(std::string_view text) : text_(text) {}
    [[nodiscard]] std::ptrdiff_t Read(char* out, std::size_t size) override;

private:
    std::string_view text_;
};

enum class XmlEvent {
    StartElement,  // Name() is the element's
    Text,          // Text() is the decoded text (character data or one CDATA section)
    Other,         // a processing instruction or DOCTYPE (comments are passed over)
    EndElement,    // Name() is the element's; also after an empty-element tag
    End,           // the input ended after a complete document
    Error,         // not a document of the kind described above; every later call says Error
    Comment,       // used inside the reader only: never handed out
};

class ListXmlReader {
public:
    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    static constexpr std::size_t kMaxDepth = 256;
    static constexpr std::int64_t kMaxDocumentBytes = 2LL * 1024 * 1024 * 1024;
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    // source must outlive the reader.
    explicit ListXmlReader(XmlByteSource& source);

    [[nodiscard]] XmlEvent Next();
    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] const std::string& Text() const { return text_; }
    // The number of elements open after the last event (an element counts from its start event
    // until its end event).
    [[nodiscard]] std::size_t Depth() const { return open_.size(); }
    // Why reading ended with Error; empty otherwise.
    [[nodiscard]] const std::string& ErrorText() const { return error_; }

private:
    static constexpr int kEnd = -1;

    int Peek();
    int Get();
    bool Refill();
    bool Fail(std::string why);
    bool Expect(std::string_view text);
    bool SkipBlanks();
    bool ReadName(std::string& out);
    bool ReadEntity(std::string& out);
    bool AppendText(std::string& out, char c);
    bool SkipUntil(std::string_view terminator);
    XmlEvent StartTag();
    XmlEvent EndTag();
    XmlEvent Markup();  // after "<!"
    XmlEvent CharacterData();
    bool SkipAttributes(bool& empty);

    XmlByteSource& source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::int64_t consumed_ = 0;  // bytes taken into the buffer so far
    bool atEnd_ = false;

    std::vector<std::string> open_;  // names of the open elements, outermost first
    std::string name_;
    std::string text_;
    std::string scratch_;  // attribute names and values, never handed out
    std::string error_;
    bool rawBlank_ = false;      // the last character data held blanks alone, as written
    bool closePending_ = false;  // an empty-element tag: its EndElement comes next
    bool sawElement_ = false;
    bool failed_ = false;
};

}  // namespace quillet::scan
