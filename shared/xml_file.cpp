#include "shared/xml_file.h"

#include "shared/file_neu.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdint>

namespace quillet {
namespace {

// Our documents are a few kilobytes; anything this large is not one of them and is refused
// before it is read into memory.
constexpr std::int64_t kMaxDocumentBytes = 64LL * 1024 * 1024;

constexpr std::size_t kMaxPathDepth = 5;

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A name we are about to write into a document must print as a well-formed tag; tinyxml2 would
// print any text, and a later Load of the saved file would then fail.
bool IsWritableName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (IsWhiteSpace(c) || c == '\0' || c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' ||
            c == '/' || c == '=') {
            return false;
        }
    }
    return true;
}

// tinyxml2 compares C strings: a name with an embedded NUL would match its own prefix.
bool IsSearchableName(std::string_view name) { return name.find('\0') == std::string_view::npos; }

// Reads the whole file, refusing files above the cap and files that change length while read.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    CFileNeu file;
    if (!file.Open(path, CFileNeu::OpenFlags::ReadShared)) return false;
    std::int64_t length = file.GetLength();
    if (length < 0 || length > kMaxDocumentBytes) return false;
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t n = file.Read(bytes.data() + done, bytes.size() - done);
        if (n == 0) return false;
        done += n;
    }
    char extra;
    return file.Read(&extra, 1) == 0;
}

// tinyxml2 accepts text beside the top-level elements, and a stray end tag there ends its parse
// with no error and no nodes. Neither prints back as a document it loads again, so a Save would
// leave a file that the next Load refuses.
bool IsWellFormedTop(const tinyxml2::XMLDocument& document) {
    if (document.FirstChild() == nullptr) return false;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (node->ToText() != nullptr) return false;
    }
    return true;
}

std::string Print(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer(nullptr, /*compact=*/false);
    document.Print(&printer);
    // CStrSize counts the terminator.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

// strtol's reading of a decimal number, clamped to the range of int.
int ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            value = limit;
            // The remaining digits cannot bring it back into range.
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

CXmlFile::CXmlFile() = default;
CXmlFile::~CXmlFile() = default;

tinyxml2::XMLDocument& CXmlFile::Document() {
    if (!document_) document_ = std::make_unique<tinyxml2::XMLDocument>();
    return *document_;
}

bool CXmlFile::Parse(std::string_view text) {
    loaded_ = false;
    tinyxml2::XMLDocument& document = Document();
    if (text.empty() || text.size() > static_cast<std::uint64_t>(kMaxDocumentBytes)) {
        // tinyxml2 reads the first byte even for a length of 0; an empty text is no document.
        document.Clear();
        return false;
    }
    loaded_ = document.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && IsWellFormedTop(document);
    if (!loaded_) document.Clear();
    return loaded_;
}

bool CXmlFile::Load(const std::string& path) {
    path_ = path;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        loaded_ = false;
        Document().Clear();
        return false;
    }
    return Parse(bytes);
}

bool CXmlFile::LoadFromText(std::string_view text) {
    path_.clear();
    return Parse(text);
}

bool CXmlFile::CreateNew(const std::string& path, const std::string& rootName) {
    path_ = path;
    loaded_ = false;
    if (!IsWritableName(rootName)) return false;
    if (!CFileNeu::DeleteFileAt(path)) return false;
    {
        CFileNeu file;
        if (!file.Open(path, CFileNeu::OpenFlags::CreateWrite) || !file.WriteText(kDeclaration)) return false;
    }
    if (!Load(path)) return false;
    tinyxml2::XMLDocument& document = Document();
    loaded_ = document.InsertEndChild(document.NewElement(rootName.c_str())) != nullptr;
    return loaded_;
}

bool CXmlFile::Save() {
    if (!loaded_ || path_.empty()) return false;
    std::string text = Print(*document_);
    if (document_->Error()) return false;
    CFileNeu file;
    return file.Open(path_, CFileNeu::OpenFlags::CreateWrite) && file.WriteText(text);
}

std::string CXmlFile::ToText() const {
    if (!loaded_) return {};
    return Print(*document_);
}

tinyxml2::XMLElement* CXmlFile::FindElement(const Path& path) const {
    if (!loaded_ || path.empty() || path.size() > kMaxPathDepth) return nullptr;
    tinyxml2::XMLNode* node = document_.get();
    tinyxml2::XMLElement* element = nullptr;
    for (const std::string& name : path) {
        if (!IsSearchableName(name)) return nullptr;
        element = node->FirstChildElement(name.c_str());
        if (element == nullptr) return nullptr;
        node = element;
    }
    return element;
}

tinyxml2::XMLElement* CXmlFile::FindValueElement(const Path& path, const std::string& valueName) const {
    if (!IsSearchableName(valueName)) return nullptr;
    tinyxml2::XMLElement* parent = FindElement(path);
    return parent ? parent->FirstChildElement(valueName.c_str()) : nullptr;
}

std::string CXmlFile::GetValue(const Path& path, const std::string& valueName) const {
    const tinyxml2::XMLElement* element = FindValueElement(path, valueName);
    if (element == nullptr) return {};
    // Only a text (or CDATA) child is a value: a child element's name or a comment is not.
    const tinyxml2::XMLNode* first = element->FirstChild();
    if (first == nullptr || first->ToText() == nullptr) return {};
    return std::string(Trim(first->Value()));
}

bool CXmlFile::GetBool(const Path& path, const std::string& valueName, bool defaultValue) const {
    std::string value = GetValue(path, valueName);
    return value.empty() ? defaultValue : IsTrueText(value);
}

int CXmlFile::GetInt(const Path& path, const std::string& valueName, int defaultValue) const {
    std::string value = GetValue(path, valueName);
    return value.empty() ? defaultValue : ParseDecimal(value);
}

int CXmlFile::GetLogLevel(const Path& path, const std::string& valueName) const {
    std::string value = GetValue(path, valueName);
    if (value == "Error") return 0;
    if (value == "Info") return 2;
    return 1;
}

bool CXmlFile::SetExistingValue(const Path& path, const std::string& valueName, const std::string& text) {
    if (path.size() != 2) return false;
    tinyxml2::XMLElement* element = FindValueElement(path, valueName);
    if (element == nullptr) return false;
    // SetText replaces a first text child and gives an empty element one, which it lacks after a
    // Save and Load of an empty value.
    element->SetText(text.c_str());
    return true;
}

bool CXmlFile::SetValue(const Path& path, const std::string& valueName, const std::string& text) {
    if (path.empty() || path.size() > 3) return false;
    tinyxml2::XMLElement* parent = FindElement(path);
    if (parent == nullptr || !IsWritableName(valueName)) return false;
    // An element that is there but holds no text gets the text: appending a second element of the
    // same name would leave the first one, the one every reader finds, empty.
    tinyxml2::XMLElement* element = parent->FirstChildElement(valueName.c_str());
    if (element == nullptr) {
        element = parent->InsertNewChildElement(valueName.c_str());
        if (element == nullptr) return false;
    }
    element->SetText(text.c_str());
    return true;
}

bool CXmlFile::AddElement(const Path& path) {
    if (path.size() != 2 && path.size() != 3) return false;
    const std::string& name = path.back();
    if (!IsWritableName(name)) return false;
    tinyxml2::XMLElement* parent = FindElement(Path(path.begin(), path.end() - 1));
    if (parent == nullptr || parent->FirstChildElement(name.c_str()) != nullptr) return false;
    return parent->InsertNewChildElement(name.c_str()) != nullptr;
}

bool CXmlFile::IsTrueText(std::string_view text) {
    auto equalsUpper = [text](std::string_view upper) {
        if (text.size() != upper.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != upper[i]) return false;
        }
        return true;
    };
    return equalsUpper("TRUE") || equalsUpper("YES") || equalsUpper("1");
}

}  // namespace quillet
