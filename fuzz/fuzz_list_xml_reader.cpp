// The streaming list reader over arbitrary bytes: the events do not depend on how the input is cut
// into pieces, every name, text and nesting stays within its bound, and reading always ends.

#include "scan/list_xml_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using quillet::scan::ListXmlReader;
using quillet::scan::XmlByteSource;
using quillet::scan::XmlEvent;
using quillet::scan::XmlTextSource;

namespace {

// Hands out pieces of 1, 2, 3, ... bytes, round and round.
class CutSource final : public XmlByteSource {
public:
    explicit CutSource(std::string_view text) : text_(text) {}
    std::ptrdiff_t Read(char* out, std::size_t size) override {
        const std::size_t n = std::min({size, text_.size(), next_});
        next_ = next_ % 7 + 1;
        for (std::size_t i = 0; i < n; ++i) out[i] = text_[i];
        text_.remove_prefix(n);
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string_view text_;
    std::size_t next_ = 1;
};

std::vector<std::string> Events(XmlByteSource& source, std::size_t inputSize) {
    ListXmlReader reader(source);
    std::vector<std::string> events;
    // Every event but the last takes at least one byte of input.
    for (std::size_t i = 0; i <= inputSize + 1; ++i) {
        const XmlEvent e = reader.Next();
        if (reader.Name().size() > ListXmlReader::kMaxNameBytes || reader.Text().size() > ListXmlReader::kMaxTextBytes ||
            reader.Depth() > ListXmlReader::kMaxDepth || e == XmlEvent::Comment)
            std::abort();
        std::string text(1, static_cast<char>('0' + static_cast<int>(e)));
        if (e == XmlEvent::StartElement || e == XmlEvent::EndElement) text += reader.Name();
        if (e == XmlEvent::Text) text += reader.Text();
        events.push_back(std::move(text));
        if (e == XmlEvent::End || e == XmlEvent::Error) {
            if (reader.Next() != e && e == XmlEvent::Error) std::abort();
            return events;
        }
    }
    std::abort();  // reading did not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlTextSource whole(text);
    CutSource cut(text);
    if (Events(whole, size) != Events(cut, size)) std::abort();
    return 0;
}
