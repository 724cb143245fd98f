#include "scan/scan_list.h"

#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "shared/xml_file.h"

#include <tinyxml2.h>

#include <charconv>
#include <limits>

namespace quillet::scan {
namespace {

using tinyxml2::XMLElement;

// The first child's text exactly as written: names keep their blanks.
std::string_view RawText(const XMLElement* element) {
    if (!element) return {};
    const char* text = element->GetText();
    return text ? std::string_view(text) : std::string_view();
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

const XMLElement* Child(const XMLElement* parent, std::string_view name) {
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (name == e->Name()) return e;
    }
    return nullptr;
}

// Plain decimal digits (blanks around them allowed, as for every value) up to max.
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

// The number n of an element named prefix + n ("Folder12"), written as "%d" writes it; 0 for any
// other name.
std::size_t ElementNumber(const char* elementName, std::string_view prefix, std::size_t limit) {
    const std::string_view name(elementName);
    if (!name.starts_with(prefix)) return 0;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() == '0') return 0;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n > limit) return 0;
    return n;
}

// The first child element of each number, found in one pass over the children: slot n - 1 holds
// "prefix n". Numbers above the count of children can never be reached counting up from 1.
std::vector<const XMLElement*> NumberedChildren(const XMLElement* parent, std::string_view prefix) {
    std::size_t children = 0;
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) ++children;
    std::vector<const XMLElement*> slots(children, nullptr);
    for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::size_t n = ElementNumber(e->Name(), prefix, children);
        if (n != 0 && !slots[n - 1]) slots[n - 1] = e;
    }
    return slots;
}

}  // namespace

class ScanListReader {
public:
    static ListReadResult Read(const CXmlFile& xml) {
        ListReadResult result;
        if (!xml.IsLoaded()) {
            result.error = ListReadError::CannotLoad;
            return result;
        }
        const XMLElement* root = xml.FindElement({std::string(layout::kRoot)});
        if (!root) {
            result.error = ListReadError::NotAScanList;
            return result;
        }
        ScanList list;
        list.totalHash_ = std::string(Trimmed(RawText(Child(root, layout::kTotalHash))));
        if (list.totalHash_.empty()) {
            result.error = ListReadError::MissingTotalHash;
            return result;
        }
        if (const XMLElement* general = Child(root, layout::kGeneral)) {
            list.projectName_ = std::string(Trimmed(RawText(Child(general, layout::kProjectname))));
            list.userName_ = std::string(Trimmed(RawText(Child(general, layout::kUsername))));
        }
        for (const XMLElement* folder : NumberedChildren(root, layout::kFolderPrefix)) {
            if (!folder) break;
            const std::string_view name = RawText(Child(folder, layout::kFoldername));
            if (name.empty()) break;
            if (!IsSafeFoldername(name)) {
                list.warnings_.push_back({ListWarning::Kind::UnsafeFoldername, std::string(name), {}});
                continue;
            }
            ReadFolder(list, folder, name);
        }
        list.BuildIndex();
        result.list.emplace(std::move(list));
        return result;
    }

private:
    static void ReadFolder(ScanList& list, const XMLElement* folder, std::string_view name) {
        ListFolder entry;
        entry.name = std::string(name);
        entry.hash = std::string(Trimmed(RawText(Child(folder, layout::kFolderHash))));
        entry.writable = Trimmed(RawText(Child(folder, layout::kFolderWrite))) != layout::kNotWritable;
        entry.firstFile = list.files_.size();
        for (const XMLElement* file : NumberedChildren(folder, layout::kFilePrefix)) {
            if (!file) break;
            const std::string_view filename = RawText(Child(file, layout::kFilename));
            if (filename.empty()) break;
            if (!IsSafeName(filename)) {
                list.warnings_.push_back(
                    {ListWarning::Kind::UnsafeFilename, entry.name, std::string(filename)});
                continue;
            }
            ListFile f;
            f.name = std::string(filename);
            f.timeLow = ReadNumber<std::uint32_t>(Child(file, layout::kTimeLow));
            f.timeHigh = ReadNumber<std::uint32_t>(Child(file, layout::kTimeHigh));
            f.size = ReadNumber<std::int64_t>(Child(file, layout::kSize));
            list.files_.push_back(std::move(f));
        }
        entry.fileCount = list.files_.size() - entry.firstFile;
        list.folders_.push_back(std::move(entry));
    }
};

ListReadResult ScanList::Load(const std::string& path) {
    CXmlFile xml;
    (void)xml.Load(path);
    return ScanListReader::Read(xml);
}

ListReadResult ScanList::Parse(std::string_view text) {
    CXmlFile xml;
    (void)xml.LoadFromText(text);
    return ScanListReader::Read(xml);
}

void ScanList::BuildIndex() {
    folderIndex_.reserve(folders_.size());
    fileIndex_.reserve(files_.size());
    for (std::size_t f = 0; f < folders_.size(); ++f) {
        // emplace keeps the first of equal names, as the numbered search finds the first.
        folderIndex_.emplace(folders_[f].name, f);
        const ListFolder& folder = folders_[f];
        for (std::size_t i = folder.firstFile; i < folder.firstFile + folder.fileCount; ++i) {
            fileIndex_.emplace(FileKey{f, files_[i].name}, i);
        }
    }
}

const ListFolder* ScanList::FindFolder(std::string_view foldername) const {
    const auto it = folderIndex_.find(foldername);
    return it == folderIndex_.end() ? nullptr : &folders_[it->second];
}

std::string_view ScanList::FolderHashOf(std::string_view foldername) const {
    const ListFolder* folder = FindFolder(foldername);
    return folder ? std::string_view(folder->hash) : std::string_view();
}

bool ScanList::IsFolderWritable(std::string_view foldername) const {
    const ListFolder* folder = FindFolder(foldername);
    return !folder || folder->writable;
}

const ListFile* ScanList::FindFile(std::string_view foldername, std::string_view filename) const {
    const auto folder = folderIndex_.find(foldername);
    if (folder == folderIndex_.end()) return nullptr;
    const auto it = fileIndex_.find(FileKey{folder->second, filename});
    return it == fileIndex_.end() ? nullptr : &files_[it->second];
}

}  // namespace quillet::scan
