#pragma once
// What a scan hands out, in document order: the folders that hold recorded files, each with its
// files and then its hash, and at the end the total hash.

#include "scan/file_stamp.h"
#include "scan/list_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::scan {

struct ScannedFile {
    std::string_view name;  // without path
    ListTime time;
    std::int64_t size = 0;
    FileStamp stamp{};  // filled by the local walk; zero in lists built otherwise
};

class ScanSink {
public:
    virtual ~ScanSink() = default;
    // Folder number (1, 2, ... without gaps) and its Foldername.
    virtual void BeginFolder(int number, std::string_view foldername) = 0;
    // File number, from 1 in every folder.
    virtual void AddFile(int number, const ScannedFile& file) = 0;
    virtual void EndFolder(std::string_view folderHash) = 0;
    virtual void Finish(std::string_view totalHash) = 0;
};

}  // namespace quillet::scan
