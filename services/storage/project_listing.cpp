#include "services/storage/project_listing.h"

#include "platform/file_system.h"
#include "scan/scan_document_writer.h"
#include "scan/scan_hashes.h"
#include "scan/scan_layout.h"
#include "scan/scan_sink.h"
#include "services/storage/project_paths.h"
#include "shared/md5.h"

#include <algorithm>

namespace quillet::storage {
namespace {

// The server keeps no filters of its own: every client sees the whole project.
const scan::ScanFilter kNoFilter;

// Takes a walk's folders as they come.
class CollectingSink final : public scan::ScanSink {
public:
    struct Folder {
        std::string name, hash;
        std::vector<scan::RecordedFile> files;
    };
    void BeginFolder(int, std::string_view foldername) override { folders.push_back({std::string(foldername), {}, {}}); }
    void AddFile(int, const scan::ScannedFile& file) override {
        folders.back().files.push_back({std::string(file.name), file.time, file.size});
    }
    void EndFolder(std::string_view hash) override { folders.back().hash = std::string(hash); }
    void Finish(std::string_view) override {}

    std::vector<Folder> folders;
};

std::string NativeToFoldername(std::string_view relative) {
    if (relative.empty()) return std::string(scan::layout::kRootFolderName);
    std::string name(relative);
    std::replace(name.begin(), name.end(), platform::kPathSeparator, scan::layout::kFoldernameSeparator);
    return name;
}

}  // namespace

std::vector<std::string> ProjectListing::OrderOf(std::string_view foldername) {
    std::vector<std::string> order;
    if (foldername == scan::layout::kRootFolderName) return order;
    CMD5 md5;
    for (std::size_t start = 0; start <= foldername.size();) {
        const std::size_t end = std::min(foldername.find(scan::layout::kFoldernameSeparator, start), foldername.size());
        order.push_back(md5.HashText(foldername.substr(start, end - start)));
        start = end + 1;
    }
    return order;
}

void ProjectListing::Seal(Folder& folder) {
    scan::FolderHashBuilder lines;
    std::string sizes = folder.name;
    for (const auto& f : folder.files) {
        lines.AddFile(folder.name, f.name, f.time);
        sizes += '\n' + std::to_string(f.size);
    }
    folder.hash = lines.Finish();
    CMD5 md5;
    folder.digest = md5.HashText(folder.hash + sizes);
}

void ProjectListing::Finish() {
    scan::TotalHashBuilder total;
    std::string all;
    for (const Folder& f : folders_) {
        total.AddFolderHash(f.hash);
        all += f.name;
        all += '\n';
        all += f.digest;
    }
    total_ = total.Finish();
    CMD5 md5;
    key_ = md5.HashText(total_ + all);
}

std::optional<ProjectListing> ProjectListing::Walk(const std::string& root, const std::atomic<bool>* stop) {
    scan::FolderScanner scanner(root, kNoFilter, stop);
    CollectingSink sink;
    if (scanner.Scan(sink).status != scan::ScanStatus::Complete) return std::nullopt;
    ProjectListing listing;
    listing.folders_.reserve(sink.folders.size());
    for (auto& f : sink.folders) {
        Folder folder{std::move(f.name), {}, std::move(f.hash), {}, std::move(f.files)};
        folder.order = OrderOf(folder.name);
        Seal(folder);
        listing.folders_.push_back(std::move(folder));
    }
    // The walk's order is this order already; kept sorted for the searches of RefreshFolder.
    std::stable_sort(listing.folders_.begin(), listing.folders_.end(),
                     [](const Folder& a, const Folder& b) { return a.order < b.order; });
    listing.Finish();
    return listing;
}

FolderDigests ProjectListing::Digests() const {
    FolderDigests digests;
    for (const Folder& f : folders_) digests.emplace(f.name, f.digest);
    return digests;
}

bool ProjectListing::RefreshFolder(const std::string& root, std::string_view relative) {
    const std::string foldername = NativeToFoldername(relative);
    std::vector<std::string> order = OrderOf(foldername);
    auto files = scan::RecordedFilesOf(root, scan::layout::kRootFolderName == foldername ? "" : foldername, kNoFilter);
    const auto at = std::lower_bound(folders_.begin(), folders_.end(), order,
                                     [](const Folder& f, const std::vector<std::string>& o) { return f.order < o; });
    if (!files) {
        const std::string path = relative.empty() ? root : root + platform::kPathSeparator + std::string(relative);
        if (platform::Exists(path)) return false;
        // Gone, and with it every folder below it.
        auto end = at;
        while (end != folders_.end() && end->order.size() >= order.size() &&
               std::equal(order.begin(), order.end(), end->order.begin()))
            ++end;
        folders_.erase(at, end);
        Finish();
        return true;
    }
    const bool listed = at != folders_.end() && at->order == order;
    if (files->empty()) {
        if (listed) folders_.erase(at);
    } else {
        Folder folder{foldername, std::move(order), {}, {}, std::move(*files)};
        Seal(folder);
        if (listed) *at = std::move(folder);
        else folders_.insert(at, std::move(folder));
    }
    Finish();
    return true;
}

bool ProjectListing::Write(const std::string& projectName, const UserRecord& user, const std::string& path,
                           const ListForm& form) const {
    scan::ScanRequest request;
    request.projectName = projectName;
    request.userName = user.name;
    request.kind = scan::ListKind::ServerList;
    request.folderWritable = [&user](std::string_view foldername) { return MayWrite(user, std::string(foldername)); };
    if (form.keyed) request.listKey = key_;
    auto writer = scan::ScanDocumentWriter::Create(path, request);
    if (!writer) return false;
    int number = 1;
    for (const Folder& f : folders_) {
        writer->BeginFolder(number++, f.name);
        const auto before = form.base ? form.base->find(f.name) : FolderDigests::const_iterator();
        if (form.base && before != form.base->end() && before->second == f.digest) {
            writer->FilesAsBefore();
        } else {
            int file = 1;
            for (const auto& r : f.files) writer->AddFile(file++, {r.name, r.time, r.size});
        }
        writer->EndFolder(f.hash);
    }
    writer->Finish(total_);
    return writer->Commit();
}

}  // namespace quillet::storage
