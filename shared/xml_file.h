#pragma once
// CXmlFile: one XML file through tinyxml2, its element texts addressed by short paths of element
// names. Every failure gives false, an empty text or the default.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace quillet {

class CXmlFile {
public:
    // A path of 1 to 5 element names, from a top-level element downwards.
    using Path = std::vector<std::string>;

    CXmlFile();
    ~CXmlFile();
    CXmlFile(const CXmlFile&) = delete;
    CXmlFile& operator=(const CXmlFile&) = delete;

    // Files above 64 MiB are refused unread. Text beside the top-level elements and a document
    // without a single node count as parse errors (tinyxml2 would take both).
    bool Load(const std::string& path);
    // Parses a document held in memory (no file); the path is left empty, so Save fails.
    bool LoadFromText(std::string_view text);
    bool CreateNew(const std::string& path, const std::string& rootName);
    bool Save();
    [[nodiscard]] bool IsLoaded() const { return loaded_; }
    [[nodiscard]] const std::string& GetPath() const { return path_; }
    // The whole document as the indented printer writes it.
    [[nodiscard]] std::string ToText() const;

    // The element at the end of path (depth = path.size(), 1 to 5), or nullptr.
    [[nodiscard]] tinyxml2::XMLElement* FindElement(const Path& path) const;
    // The trimmed text of the first child valueName of the element at path; "" when missing.
    [[nodiscard]] std::string GetValue(const Path& path, const std::string& valueName) const;
    [[nodiscard]] bool GetBool(const Path& path, const std::string& valueName, bool defaultValue) const;
    [[nodiscard]] int GetInt(const Path& path, const std::string& valueName, int defaultValue) const;
    // 0 "Error", 1 "Warning", 2 "Info"; 1 otherwise.
    [[nodiscard]] int GetLogLevel(const Path& path, const std::string& valueName) const;
    // Two-level path: replaces the text of an existing element (an empty element gets the text).
    bool SetExistingValue(const Path& path, const std::string& valueName, const std::string& text);
    // Depth 1 to 3: sets the text of the first child valueName, appending that element as the
    // last child when there is none (an element that is there but empty gets the text).
    bool SetValue(const Path& path, const std::string& valueName, const std::string& text);
    // Depth 2 or 3: appends the last element of path under its parent when missing; true when added.
    bool AddElement(const Path& path);

    // Bool text rule used everywhere: TRUE, YES or 1 in any capitals.
    static bool IsTrueText(std::string_view text);

private:
    // The document, made at the first use; it lives as long as the object.
    tinyxml2::XMLDocument& Document();
    bool Parse(std::string_view text);
    // The first child valueName of the element at path, or nullptr.
    [[nodiscard]] tinyxml2::XMLElement* FindValueElement(const Path& path, const std::string& valueName) const;

    std::unique_ptr<tinyxml2::XMLDocument> document_;
    std::string path_;
    bool loaded_ = false;
};

}  // namespace quillet
