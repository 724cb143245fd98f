#pragma once
// The list reader as it was before the streaming one: the whole document parsed into a DOM
// (tinyxml2 through CXmlFile), then searched by the numbered-element rules. Kept for the tests
// only, as the reference that the streaming reader must agree with.

#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "scan/scan_list.h"
#include "shared/xml_file.h"

#include <tinyxml2.h>

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::scan::test {

struct ReferenceFolder {
    std::string name, hash;
    bool writable = true;
    std::vector<scan::ListFile> files;
};

struct ReferenceList {
    scan::ListReadError error = scan::ListReadError::None;
    std::string totalHash, projectName, userName;
    std::vector<ReferenceFolder> folders;
    std::vector<scan::ListWarning> warnings;
};

namespace dom {

using tinyxml2::XMLElement;

inline std::string_view RawText(const XMLElement* element) {
    if (!element) return {};
    const char* text = element->GetText();
    return text ? std::string_view(text) : std::string_view();
}

inline std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

inline const XMLElement* Child(const XMLElement* parent, std::string_view name) {
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (name == e->Name()) return e;
    }
    return nullptr;
}

template <typename T>
std::optional<T> ReadNumber(const XMLElement* element) {
    const std::string_view text = Trimmed(RawText(element));
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(value);
}

inline std::size_t ElementNumber(const char* elementName, std::string_view prefix, std::size_t limit) {
    const std::string_view name(elementName);
    if (!name.starts_with(prefix)) return 0;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() == '0') return 0;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n > limit) return 0;
    return n;
}

inline std::vector<const XMLElement*> NumberedChildren(const XMLElement* parent, std::string_view prefix) {
    std::size_t children = 0;
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) ++children;
    std::vector<const XMLElement*> slots(children, nullptr);
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::size_t n = ElementNumber(e->Name(), prefix, children);
        if (n != 0 && !slots[n - 1]) slots[n - 1] = e;
    }
    return slots;
}

}  // namespace dom

inline ReferenceList ReadWithDom(std::string_view text) {
    using namespace dom;
    ReferenceList list;
    CXmlFile xml;
    if (!xml.LoadFromText(text)) {
        list.error = scan::ListReadError::CannotLoad;
        return list;
    }
    const XMLElement* root = xml.FindElement({std::string(scan::layout::kRoot)});
    if (!root) {
        list.error = scan::ListReadError::NotAScanList;
        return list;
    }
    list.totalHash = std::string(Trimmed(RawText(Child(root, scan::layout::kTotalHash))));
    if (list.totalHash.empty()) {
        list.error = scan::ListReadError::MissingTotalHash;
        return list;
    }
    if (const XMLElement* general = Child(root, scan::layout::kGeneral)) {
        list.projectName = std::string(Trimmed(RawText(Child(general, scan::layout::kProjectname))));
        list.userName = std::string(Trimmed(RawText(Child(general, scan::layout::kUsername))));
    }
    for (const XMLElement* folder : NumberedChildren(root, scan::layout::kFolderPrefix)) {
        if (!folder) break;
        const std::string_view name = RawText(Child(folder, scan::layout::kFoldername));
        if (name.empty()) break;
        if (!scan::IsSafeFoldername(name)) {
            list.warnings.push_back({scan::ListWarning::Kind::UnsafeFoldername, std::string(name), {}});
            continue;
        }
        ReferenceFolder entry;
        entry.name = std::string(name);
        entry.hash = std::string(Trimmed(RawText(Child(folder, scan::layout::kFolderHash))));
        entry.writable = Trimmed(RawText(Child(folder, scan::layout::kFolderWrite))) != scan::layout::kNotWritable;
        for (const XMLElement* file : NumberedChildren(folder, scan::layout::kFilePrefix)) {
            if (!file) break;
            const std::string_view filename = RawText(Child(file, scan::layout::kFilename));
            if (filename.empty()) break;
            if (!scan::IsSafeName(filename)) {
                list.warnings.push_back({scan::ListWarning::Kind::UnsafeFilename, entry.name, std::string(filename)});
                continue;
            }
            scan::ListFile f;
            f.name = std::string(filename);
            f.timeLow = ReadNumber<std::uint32_t>(Child(file, scan::layout::kTimeLow));
            f.timeHigh = ReadNumber<std::uint32_t>(Child(file, scan::layout::kTimeHigh));
            f.size = ReadNumber<std::int64_t>(Child(file, scan::layout::kSize));
            entry.files.push_back(std::move(f));
        }
        list.folders.push_back(std::move(entry));
    }
    return list;
}

}  // namespace quillet::scan::test
