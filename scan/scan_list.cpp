#include "scan/scan_list.h"

#include "scan/safe_name.h"
#include "scan/scan_layout.h"
#include "scan/list_xml_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quillet::scan {
namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Plain decimal digits (blanks around them allowed, as for every value) up to max.
template <typename T>
std::optional<T> ReadNumber(std::string_view raw) {
    const std::string_view text = Trimmed(raw);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(value);
}

// The number n of an element named prefix + n ("Folder12"), written as "%d" writes it; 0 for any
// other name.
std::size_t ElementNumber(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() == '0') return 0;
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return n;
}

// Which of the numbered items count, in number order: the first item of each number, counting
// up from 1 until a number is missing or keep() refuses its item. Items come in document order;
// in the lists we write they are in number order already, and no sort is needed.
template <typename Item, typename Keep>
std::vector<Item*> CountedInOrder(std::vector<Item>& items, Keep keep) {
    std::vector<Item*> order;
    order.reserve(items.size());
    for (Item& item : items) order.push_back(&item);
    const auto byNumber = [](const Item* a, const Item* b) { return a->number < b->number; };
    if (!std::is_sorted(order.begin(), order.end(), byNumber)) std::stable_sort(order.begin(), order.end(), byNumber);
    std::vector<Item*> counted;
    std::size_t want = 1;
    for (Item* item : order) {
        if (item->number < want) continue;  // a later one of a number already taken
        if (item->number > want || !keep(*item)) break;
        counted.push_back(item);
        ++want;
    }
    return counted;
}

struct NumberedFile {
    std::size_t number = 0;
    ListFile file;
};

struct NumberedFolder {
    std::size_t number = 0;
    ListFolder folder;
    std::vector<ListFile> files;  // the files that count, in number order
};

}  // namespace

// Reads the events of ListXmlReader into a ScanList. Only the first element of each name counts;
// every other element is read through (the document must still be well-formed to its end) and
// dropped. An element's value is its first child when that is text, as written.
class ScanListReader {
public:
    explicit ScanListReader(XmlByteSource& source) : xml_(source) {}

    ListReadResult Read() {
        ListReadResult result;
        bool root = false;
        for (;;) {
            const XmlEvent e = xml_.Next();
            if (e == XmlEvent::End) break;
            if (e == XmlEvent::Error) return Failed(ListReadError::CannotLoad);
            if (e != XmlEvent::StartElement) continue;
            const bool first = !root && xml_.Name() == layout::kRoot;
            if (!(first ? ReadRoot() : Value(nullptr))) return Failed(ListReadError::CannotLoad);
            root = root || first;
        }
        if (!root) return Failed(ListReadError::NotAScanList);
        if (list_.totalHash_.empty()) return Failed(ListReadError::MissingTotalHash);
        Assemble();
        list_.BuildIndex();
        result.list.emplace(std::move(list_));
        return result;
    }

private:
    static ListReadResult Failed(ListReadError error) {
        ListReadResult result;
        result.error = error;
        return result;
    }

    // Reads to the end of the element just opened. out, when given, takes its value.
    bool Value(std::string* out) {
        bool first = true;
        for (;;) {
            switch (xml_.Next()) {
                case XmlEvent::Text:
                    if (first && out) *out = xml_.Text();
                    first = false;
                    break;
                case XmlEvent::Other: first = false; break;
                case XmlEvent::Comment: break;
                case XmlEvent::StartElement:
                    first = false;
                    if (!Value(nullptr)) return false;
                    break;
                case XmlEvent::EndElement: return true;
                case XmlEvent::End:
                case XmlEvent::Error: return false;
            }
        }
    }

    // Calls child(name) for each child element of the element just opened; child reads that
    // element to its end.
    template <typename Child>
    bool Children(Child child) {
        for (;;) {
            switch (xml_.Next()) {
                case XmlEvent::Text:
                case XmlEvent::Other:
                case XmlEvent::Comment: break;
                case XmlEvent::StartElement:
                    if (!child(std::string_view(xml_.Name()))) return false;
                    break;
                case XmlEvent::EndElement: return true;
                case XmlEvent::End:
                case XmlEvent::Error: return false;
            }
        }
    }

    // The value of a child that counts only the first time its name is seen.
    bool FirstValue(bool& seen, std::string& out) {
        if (seen) return Value(nullptr);
        seen = true;
        return Value(&out);
    }

    bool ReadRoot() {
        bool general = false, total = false;
        std::string value;
        return Children([&](std::string_view name) {
            if (name == layout::kTotalHash) {
                if (!FirstValue(total, value)) return false;
                list_.totalHash_ = std::string(Trimmed(value));
                return true;
            }
            if (name == layout::kGeneral && !general) {
                general = true;
                return ReadGeneral();
            }
            if (const std::size_t n = ElementNumber(name, layout::kFolderPrefix)) return ReadFolder(n);
            return Value(nullptr);
        });
    }

    bool ReadGeneral() {
        bool project = false, user = false, key = false;
        std::string value;
        return Children([&](std::string_view name) {
            if (name == layout::kListKey && !key) {
                if (!FirstValue(key, value)) return false;
                list_.listKey_ = std::string(Trimmed(value));
                return true;
            }
            if (name == layout::kProjectname && !project) {
                if (!FirstValue(project, value)) return false;
                list_.projectName_ = std::string(Trimmed(value));
                return true;
            }
            if (name == layout::kUsername && !user) {
                if (!FirstValue(user, value)) return false;
                list_.userName_ = std::string(Trimmed(value));
                return true;
            }
            return Value(nullptr);
        });
    }

    bool ReadFolder(std::size_t number) {
        NumberedFolder f;
        f.number = number;
        bool name = false, hash = false, write = false, asBefore = false;
        std::string value;
        std::vector<NumberedFile> files;
        const bool ok = Children([&](std::string_view element) {
            if (element == layout::kFilesAsBefore && !asBefore) {
                if (!FirstValue(asBefore, value)) return false;
                f.folder.filesAsBefore = Trimmed(value) == layout::kTrue;
                return true;
            }
            if (element == layout::kFoldername) return FirstValue(name, f.folder.name);
            if (element == layout::kFolderHash && !hash) {
                if (!FirstValue(hash, value)) return false;
                f.folder.hash = std::string(Trimmed(value));
                return true;
            }
            if (element == layout::kFolderWrite && !write) {
                if (!FirstValue(write, value)) return false;
                f.folder.writable = Trimmed(value) != layout::kNotWritable;
                return true;
            }
            if (const std::size_t n = ElementNumber(element, layout::kFilePrefix)) {
                files.push_back({n, {}});
                return ReadFile(files.back().file);
            }
            return Value(nullptr);
        });
        if (!ok) return false;
        for (NumberedFile* file : CountedInOrder(files, [](const NumberedFile& x) { return !x.file.name.empty(); }))
            f.files.push_back(std::move(file->file));
        folders_.push_back(std::move(f));
        return true;
    }

    bool ReadFile(ListFile& file) {
        bool name = false, low = false, high = false, size = false;
        std::string value;
        return Children([&](std::string_view element) {
            if (element == layout::kFilename) return FirstValue(name, file.name);
            bool* seen = element == layout::kTimeLow    ? &low
                         : element == layout::kTimeHigh ? &high
                         : element == layout::kSize     ? &size
                                                        : nullptr;
            if (!seen || *seen) return Value(nullptr);
            value.clear();
            if (!FirstValue(*seen, value)) return false;
            if (seen == &low) file.timeLow = ReadNumber<std::uint32_t>(value);
            else if (seen == &high) file.timeHigh = ReadNumber<std::uint32_t>(value);
            else file.size = ReadNumber<std::int64_t>(value);
            return true;
        });
    }

    // The folders that count, in number order, with their files; unsafe names left out.
    void Assemble() {
        for (NumberedFolder* f : CountedInOrder(folders_, [](const NumberedFolder& x) { return !x.folder.name.empty(); })) {
            if (!IsSafeFoldername(f->folder.name)) {
                list_.warnings_.push_back({ListWarning::Kind::UnsafeFoldername, f->folder.name, {}});
                continue;
            }
            ListFolder entry = std::move(f->folder);
            entry.firstFile = list_.files_.size();
            for (ListFile& file : f->files) {
                if (!IsSafeName(file.name)) {
                    list_.warnings_.push_back({ListWarning::Kind::UnsafeFilename, entry.name, file.name});
                    continue;
                }
                list_.files_.push_back(std::move(file));
            }
            entry.fileCount = list_.files_.size() - entry.firstFile;
            list_.delta_ = list_.delta_ || entry.filesAsBefore;
            list_.folders_.push_back(std::move(entry));
            f->files = {};  // give the memory back as the list takes the files over
        }
        folders_ = {};
    }

    ListXmlReader xml_;
    ScanList list_;
    std::vector<NumberedFolder> folders_;
};

ListReadResult ScanList::Load(const std::string& path) {
    XmlFileSource source;
    if (!source.Open(path)) {
        ListReadResult result;
        result.error = ListReadError::CannotLoad;
        return result;
    }
    return ScanListReader(source).Read();
}

ListReadResult ScanList::Parse(std::string_view text) {
    XmlTextSource source(text);
    return ScanListReader(source).Read();
}

void ScanList::BuildIndex() {
    folderIndex_.reserve(folders_.size());
    // emplace keeps the first of equal names, as the numbered search finds the first.
    for (std::size_t f = 0; f < folders_.size(); ++f) folderIndex_.emplace(folders_[f].name, f);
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
    const auto found = folderIndex_.find(foldername);
    if (found == folderIndex_.end()) return nullptr;
    const ListFolder& folder = folders_[found->second];
    // A short folder is searched through: cheaper than an index, and the first of equal names wins.
    constexpr std::size_t kSearchedThrough = 16;
    if (folder.fileCount <= kSearchedThrough || !fileIndex_) {
        for (std::size_t i = folder.firstFile; i < folder.firstFile + folder.fileCount; ++i) {
            if (files_[i].name == filename) return &files_[i];
        }
        return nullptr;
    }
    const platform::MutexLock lock(fileIndex_->mutex);
    auto [entry, added] = fileIndex_->byFolder.try_emplace(found->second);
    std::unordered_map<std::string_view, std::size_t>& names = entry->second;
    if (added) {
        names.reserve(folder.fileCount);
        for (std::size_t i = folder.firstFile; i < folder.firstFile + folder.fileCount; ++i) names.emplace(files_[i].name, i);
    }
    const auto it = names.find(filename);
    return it == names.end() ? nullptr : &files_[it->second];
}

}  // namespace quillet::scan
