#pragma once
// A scan-result document or server list read into memory with an index, so that the comparison
// finds any folder by its Foldername and any file by its folder and Filename in constant time.
//
// Reading follows the rules of the lists: folders "Folder%d" from 1 upwards until one has an
// empty or missing Foldername; files "File%d" from 1 upwards until one lacks a Filename; the
// first element of each name counts, and of two folders (or two files of one folder) with the
// same name the first is found. A folder or file whose name could leave the project root
// (safe_name.h) is skipped and reported in Warnings(); reading goes on after it.
//
// A document that is not a list at all (unreadable, not well-formed, another root element, no
// TotalHash) gives an error instead of an empty list: an empty list would read as "every file was
// deleted". Numbers that are missing or not plain decimal in range read as absent values.

#include "platform/mutex.h"
#include "scan/file_stamp.h"
#include "scan/list_time.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::scan {

struct ListFile {
    std::string name;
    std::optional<std::uint32_t> timeLow;
    std::optional<std::uint32_t> timeHigh;
    std::optional<std::int64_t> size;  // server lists only
    // Local scans built in memory only: what the file system said of the file when it was scanned.
    std::optional<FileStamp> stamp{};

    // The file's version; absent unless both halves are present and valid.
    [[nodiscard]] std::optional<ListTime> Time() const {
        if (!timeLow || !timeHigh) return std::nullopt;
        return ListTime{*timeLow, *timeHigh};
    }
};

struct ListFolder {
    std::string name;  // Foldername
    std::string hash;  // FolderHash as written; empty when missing
    bool writable = true;  // false only for FolderWrite "false"
    std::size_t firstFile = 0;  // index into the list's files
    std::size_t fileCount = 0;
    // FilesAsBefore "true" (a folder delta): the files are those of the list asked against, and
    // this list holds none of them. Only a list merge may use such a list.
    bool filesAsBefore = false;
};

struct ListWarning {
    enum class Kind { UnsafeFoldername, UnsafeFilename };
    Kind kind = Kind::UnsafeFoldername;
    std::string foldername;
    std::string filename;  // empty for a folder
};

enum class ListReadError {
    None,
    CannotLoad,        // missing, unreadable or not well-formed XML
    NotAScanList,      // the root element is not "Scanresult"
    MissingTotalHash,  // no TotalHash: a document that no scan finished
};

struct ListReadResult;

class ScanList {
public:
    [[nodiscard]] static ListReadResult Load(const std::string& path);
    [[nodiscard]] static ListReadResult Parse(std::string_view text);

    // The index refers into the list's own storage: moving keeps it valid, copying is not offered.
    ScanList(ScanList&&) noexcept = default;
    ScanList& operator=(ScanList&&) noexcept = default;
    ScanList(const ScanList&) = delete;
    ScanList& operator=(const ScanList&) = delete;

    [[nodiscard]] const std::string& TotalHash() const { return totalHash_; }
    [[nodiscard]] const std::string& ProjectName() const { return projectName_; }
    [[nodiscard]] const std::string& UserName() const { return userName_; }
    // General/ListKey: set in lists from a server asked for folder deltas; empty otherwise.
    [[nodiscard]] const std::string& ListKey() const { return listKey_; }
    // Whether any folder is a FilesAsBefore one: such a list is a delta, not the whole state.
    [[nodiscard]] bool IsDelta() const { return delta_; }

    // The folders in document order (folder numbers 1, 2, ... with unsafe ones left out).
    [[nodiscard]] const std::vector<ListFolder>& Folders() const { return folders_; }
    [[nodiscard]] std::span<const ListFile> FilesOf(const ListFolder& folder) const {
        return std::span<const ListFile>(files_).subspan(folder.firstFile, folder.fileCount);
    }
    // The first folder with exactly this Foldername, or nullptr.
    [[nodiscard]] const ListFolder* FindFolder(std::string_view foldername) const;
    // The FolderHash of that folder; empty when the list has no such folder.
    [[nodiscard]] std::string_view FolderHashOf(std::string_view foldername) const;
    // Writable unless the folder is listed with FolderWrite "false" (a missing folder is writable).
    [[nodiscard]] bool IsFolderWritable(std::string_view foldername) const;
    // The first file named exactly filename in that folder, or nullptr.
    [[nodiscard]] const ListFile* FindFile(std::string_view foldername, std::string_view filename) const;

    [[nodiscard]] std::size_t FileCount() const { return files_.size(); }
    [[nodiscard]] const std::vector<ListWarning>& Warnings() const { return warnings_; }

private:
    ScanList() = default;
    friend class ScanListReader;
    friend class ScanListBuilder;

    // The files of a folder are indexed by name when the folder is first searched: a comparison
    // looks into the few folders whose hashes differ, so most folders are never indexed. Lists
    // may be searched from more than one thread.
    struct FileIndex {
        platform::Mutex mutex;
        std::unordered_map<std::size_t, std::unordered_map<std::string_view, std::size_t>> byFolder GUARDED_BY(mutex);
    };
    void BuildIndex();

    std::string totalHash_;
    std::string projectName_;
    std::string userName_;
    std::string listKey_;
    bool delta_ = false;
    std::vector<ListFolder> folders_;
    std::vector<ListFile> files_;
    std::vector<ListWarning> warnings_;
    // Keys view the names held in folders_ and files_, whose storage never moves once built.
    std::unordered_map<std::string_view, std::size_t> folderIndex_;
    std::unique_ptr<FileIndex> fileIndex_ = std::make_unique<FileIndex>();
};

struct ListReadResult {
    ListReadError error = ListReadError::None;
    std::optional<ScanList> list;  // set exactly when error is None
};

}  // namespace quillet::scan
