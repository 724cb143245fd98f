#include "scan/scan_list_builder.h"

#include "scan/safe_name.h"

#include <utility>

namespace quillet::scan {

ScanListBuilder::ScanListBuilder(const ScanRequest& request) : request_(request) {
    list_.projectName_ = request.projectName;
    list_.userName_ = request.userName;
    list_.listKey_ = request.listKey;
}

void ScanListBuilder::BeginFolder(int /*number*/, std::string_view foldername) {
    folder_ = ListFolder{};
    folder_.name = std::string(foldername);
    folder_.firstFile = list_.files_.size();
    // The writer marks a folder refused for writing in server lists only.
    folder_.writable = request_.kind != ListKind::ServerList || !request_.folderWritable ||
                       request_.folderWritable(foldername);
    folderSafe_ = IsSafeFoldername(foldername);
    if (!folderSafe_) list_.warnings_.push_back({ListWarning::Kind::UnsafeFoldername, folder_.name, {}});
}

void ScanListBuilder::AddFile(int /*number*/, const ScannedFile& file) {
    if (!folderSafe_) return;
    if (!IsSafeName(file.name)) {
        list_.warnings_.push_back({ListWarning::Kind::UnsafeFilename, folder_.name, std::string(file.name)});
        return;
    }
    ListFile entry;
    entry.name = std::string(file.name);
    entry.timeLow = file.time.low;
    entry.timeHigh = file.time.high;
    if (request_.kind == ListKind::ServerList) entry.size = file.size;
    else if (file.stamp.fileId != 0 || file.stamp.modifiedNanos != 0) entry.stamp = file.stamp;
    list_.files_.push_back(std::move(entry));
}

void ScanListBuilder::EndFolder(std::string_view folderHash) {
    if (!folderSafe_) return;
    folder_.hash = std::string(folderHash);
    folder_.fileCount = list_.files_.size() - folder_.firstFile;
    list_.folders_.push_back(std::move(folder_));
    folder_ = ListFolder{};
}

void ScanListBuilder::Finish(std::string_view totalHash) {
    list_.totalHash_ = std::string(totalHash);
    finished_ = true;
}

std::optional<ScanList> ScanListBuilder::Take() {
    if (!finished_ || list_.totalHash_.empty()) return std::nullopt;
    finished_ = false;
    list_.BuildIndex();
    return std::move(list_);
}

}  // namespace quillet::scan
