#include "scan/list_xml_reader.h"

#include "shared/utf.h"

#include <algorithm>
#include <cstring>

namespace quillet::scan {
namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsNameStart(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool IsNameChar(int c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A character reference that XML text can hold: no NUL, no surrogate, within Unicode.
bool IsTextCodePoint(std::uint32_t cp) { return cp != 0 && (cp < 0xD800 || cp > 0xDFFF) && cp <= 0x10FFFF; }

}  // namespace

bool XmlFileSource::Open(const std::string& path) { return file_.Open(path, platform::FileMode::ReadShared); }

std::ptrdiff_t XmlFileSource::Read(char* out, std::size_t size) {
    const std::int64_t n = file_.Read(out, size);
    return n < 0 ? -1 : static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t XmlTextSource::Read(char* out, std::size_t size) {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(out, text_.data(), n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
}

ListXmlReader::ListXmlReader(XmlByteSource& source) : source_(source), buffer_(kBufferBytes) {}

bool ListXmlReader::Refill() {
    if (atEnd_) return false;
    const std::ptrdiff_t n = source_.Read(buffer_.data(), buffer_.size());
    if (n < 0) {
        atEnd_ = true;
        return Fail("the input cannot be read");
    }
    if (n == 0) {
        atEnd_ = true;
        return false;
    }
    consumed_ += n;
    if (consumed_ > kMaxDocumentBytes) {
        atEnd_ = true;
        return Fail("the document is too large");
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

int ListXmlReader::Peek() {
    if (pos_ == end_ && !Refill()) return kEnd;
    const int c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == 0) {
        Fail("a NUL byte");
        return kEnd;
    }
    return c;
}

int ListXmlReader::Get() {
    const int c = Peek();
    if (c != kEnd) ++pos_;
    return c;
}

bool ListXmlReader::Fail(std::string why) {
    if (!failed_) error_ = std::move(why);
    failed_ = true;
    atEnd_ = true;
    pos_ = end_ = 0;
    return false;
}

bool ListXmlReader::Expect(std::string_view text) {
    for (char want : text) {
        if (Get() != static_cast<unsigned char>(want)) return Fail("expected \"" + std::string(text) + "\"");
    }
    return true;
}

bool ListXmlReader::SkipBlanks() {
    while (IsBlank(Peek())) ++pos_;
    return !failed_;
}

bool ListXmlReader::ReadName(std::string& out) {
    out.clear();
    if (!IsNameStart(Peek())) return Fail("a name was expected");
    while (IsNameChar(Peek())) {
        if (out.size() == kMaxNameBytes) return Fail("a name is too long");
        out.push_back(static_cast<char>(Get()));
    }
    return !failed_;
}

bool ListXmlReader::ReadEntity(std::string& out) {
    // After '&': the longest reference is "&#x10FFFF;" (8 characters between '&' and ';').
    std::string ref;
    for (;;) {
        const int c = Get();
        if (c == kEnd) return Fail("a reference is cut off");
        if (c == ';') break;
        if (ref.size() == 8) return Fail("an unknown reference");
        ref.push_back(static_cast<char>(c));
    }
    if (ref == "amp") out.push_back('&');
    else if (ref == "lt") out.push_back('<');
    else if (ref == "gt") out.push_back('>');
    else if (ref == "quot") out.push_back('"');
    else if (ref == "apos") out.push_back('\'');
    else if (ref.size() >= 2 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        const std::string_view digits = std::string_view(ref).substr(hex ? 2 : 1);
        if (digits.empty()) return Fail("an empty character reference");
        std::uint32_t cp = 0;
        for (char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            if (v < 0) return Fail("a bad character reference");
            cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF) return Fail("a character reference out of range");
        }
        if (!IsTextCodePoint(cp)) return Fail("a character reference out of range");
        AppendUtf8(out, static_cast<char32_t>(cp));
    } else {
        return Fail("an unknown reference");
    }
    if (out.size() > kMaxTextBytes) return Fail("a text is too long");
    return true;
}

bool ListXmlReader::AppendText(std::string& out, char c) {
    if (out.size() == kMaxTextBytes) return Fail("a text is too long");
    out.push_back(c);
    return true;
}

bool ListXmlReader::SkipUntil(std::string_view terminator) {
    // The last bytes read, as many as the terminator has ("-->", "?>" or ">").
    char tail[4] = {};
    const std::size_t n = terminator.size();
    if (n == 0 || n > sizeof tail) return Fail("no terminator to look for");
    std::size_t seen = 0;
    for (;;) {
        const int c = Get();
        if (c == kEnd) return Fail("markup is cut off");
        std::memmove(tail, tail + 1, n - 1);
        tail[n - 1] = static_cast<char>(c);
        if (++seen >= n && std::string_view(tail, n) == terminator) return true;
    }
}

bool ListXmlReader::SkipAttributes(bool& empty) {
    empty = false;
    for (;;) {
        const bool blank = IsBlank(Peek());
        if (!SkipBlanks()) return false;
        const int c = Peek();
        if (c == '>') {
            ++pos_;
            return true;
        }
        if (c == '/') {
            ++pos_;
            empty = true;
            return Expect(">");
        }
        if (!blank) return Fail("attributes must be set apart by blanks");
        if (!ReadName(scratch_) || !SkipBlanks() || !Expect("=") || !SkipBlanks()) return false;
        const int quote = Get();
        if (quote != '"' && quote != '\'') return Fail("an attribute value must be quoted");
        scratch_.clear();
        for (int v = Get(); v != quote; v = Get()) {
            if (v == kEnd || v == '<') return Fail("an attribute value is cut off");
            if (v == '&' && !ReadEntity(scratch_)) return false;
            if (scratch_.size() > kMaxTextBytes) return Fail("an attribute value is too long");
            if (v != '&') scratch_.push_back(static_cast<char>(v));
        }
    }
}

XmlEvent ListXmlReader::StartTag() {
    if (!ReadName(name_)) return XmlEvent::Error;
    bool empty = false;
    if (!SkipAttributes(empty)) return XmlEvent::Error;
    if (open_.size() == kMaxDepth) {
        Fail("elements are nested too deeply");
        return XmlEvent::Error;
    }
    open_.push_back(name_);
    sawElement_ = true;
    closePending_ = empty;
    return XmlEvent::StartElement;
}

XmlEvent ListXmlReader::EndTag() {
    if (!ReadName(name_) || !SkipBlanks() || !Expect(">")) return XmlEvent::Error;
    if (open_.empty() || open_.back() != name_) {
        Fail("the end tag </" + name_ + "> matches no open element");
        return XmlEvent::Error;
    }
    open_.pop_back();
    return XmlEvent::EndElement;
}

XmlEvent ListXmlReader::Markup() {
    if (Peek() == '-') {
        // A comment is no node that counts: an element's text may stand after one.
        if (!Expect("--") || !SkipUntil("-->")) return XmlEvent::Error;
        return XmlEvent::Comment;
    }
    if (Peek() == '[') {
        if (!Expect("[CDATA[")) return XmlEvent::Error;
        if (open_.empty()) {
            Fail("character data outside the elements");
            return XmlEvent::Error;
        }
        text_.clear();
        // Ends at "]]>"; brackets that do not close it belong to the text.
        std::size_t brackets = 0;
        for (;;) {
            const int c = Get();
            if (c == kEnd) {
                Fail("a CDATA section is cut off");
                return XmlEvent::Error;
            }
            if (c == '>' && brackets >= 2) {
                text_.resize(text_.size() - 2);
                return XmlEvent::Text;
            }
            brackets = c == ']' ? brackets + 1 : 0;
            if (!AppendText(text_, static_cast<char>(c))) return XmlEvent::Error;
        }
    }
    // A DOCTYPE or other declaration: only before the document's elements.
    if (!open_.empty() || !SkipUntil(">")) {
        if (!failed_) Fail("a declaration inside an element");
        return XmlEvent::Error;
    }
    return XmlEvent::Other;
}

XmlEvent ListXmlReader::CharacterData() {
    text_.clear();
    rawBlank_ = true;
    for (int c = Peek(); c != kEnd && c != '<'; c = Peek()) {
        ++pos_;
        if (!IsBlank(c)) rawBlank_ = false;
        if (c == '&') {
            if (!ReadEntity(text_)) return XmlEvent::Error;
        } else if (c == '\r') {
            if (Peek() == '\n') ++pos_;
            if (!AppendText(text_, '\n')) return XmlEvent::Error;
        } else if (!AppendText(text_, static_cast<char>(c))) {
            return XmlEvent::Error;
        }
    }
    if (failed_) return XmlEvent::Error;
    return XmlEvent::Text;
}

XmlEvent ListXmlReader::Next() {
    for (;;) {
        if (failed_) return XmlEvent::Error;
        if (closePending_) {
            closePending_ = false;
            name_ = open_.back();
            open_.pop_back();
            return XmlEvent::EndElement;
        }
        const int c = Peek();
        if (c == kEnd) {
            if (failed_) return XmlEvent::Error;
            if (!open_.empty()) Fail("the document ends inside <" + open_.back() + ">");
            else if (!sawElement_) Fail("no element");
            return failed_ ? XmlEvent::Error : XmlEvent::End;
        }
        if (c != '<') {
            const XmlEvent e = CharacterData();
            if (e == XmlEvent::Error) return e;
            // Blanks alone are the printer's indentation; they carry nothing.
            if (rawBlank_) continue;
            if (open_.empty()) {
                Fail("text outside the elements");
                return XmlEvent::Error;
            }
            return e;
        }
        ++pos_;
        const int next = Peek();
        if (next == '?') {
            ++pos_;
            // Declarations and instructions only open the document.
            if (sawElement_) {
                Fail("a processing instruction after the first element");
                return XmlEvent::Error;
            }
            if (!SkipUntil("?>")) return XmlEvent::Error;
            return XmlEvent::Other;
        }
        if (next == '!') {
            ++pos_;
            const XmlEvent e = Markup();
            if (e == XmlEvent::Comment) continue;
            return e;
        }
        if (next == '/') {
            ++pos_;
            return EndTag();
        }
        return StartTag();
    }
}

}  // namespace quillet::scan
