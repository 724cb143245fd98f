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

// The server keeps no filters of its own: every client sees the whole project. It records by the
// wider rule; the plain form is what is left without the files only that rule records.
const scan::ScanFilter kNoFilter(scan::ScanRule::EmptyAndDotFiles);
constexpr scan::ScanRule kRuleOf[] = {scan::ScanRule::Plain, scan::ScanRule::EmptyAndDotFiles};

// Takes a walk's folders as they come.
class CollectingSink final : public scan::ScanSink {
public:
    struct Folder {
        std::string name;
        std::vector<scan::RecordedFile> files;
    };
    void BeginFolder(int, std::string_view foldername) override { folders.push_back({std::string(foldername), {}}); }
    void AddFile(int, const scan::ScannedFile& file) override {
        folders.back().files.push_back({std::string(file.name), file.time, file.size});
    }
    void EndFolder(std::string_view) override {}  // each form's hashes are made by Seal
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

bool ProjectListing::InForm(scan::ScanRule rule, const Folder& folder, const scan::RecordedFile& file) {
    return scan::RuleRecordsFile(rule, file.name, file.size, folder.name == scan::layout::kRootFolderName);
}

std::size_t ProjectListing::FolderCount(scan::ScanRule rule) const {
    return static_cast<std::size_t>(
        std::count_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f->forms[Index(rule)].files > 0; }));
}

void ProjectListing::Seal(Folder& folder) {
    CMD5 md5;
    for (const scan::ScanRule rule : kRuleOf) {
        scan::FolderHashBuilder lines;
        std::string sizes = folder.name;
        FolderForm& form = folder.forms[Index(rule)];
        form.files = 0;
        for (const auto& f : folder.files) {
            if (!InForm(rule, folder, f)) continue;
            lines.AddFile(folder.name, f.name, f.time);
            sizes += '\n' + std::to_string(f.size);
            ++form.files;
        }
        form.hash = lines.Finish();
        form.digest = md5.HashText(form.hash + sizes);
    }
}

void ProjectListing::Finish() {
    CMD5 md5;
    for (const scan::ScanRule rule : kRuleOf) {
        scan::TotalHashBuilder total;
        std::string all;
        for (const auto& f : folders_) {
            const FolderForm& form = f->forms[Index(rule)];
            if (form.files == 0) continue;
            total.AddFolderHash(form.hash);
            all += f->name;
            all += '\n';
            all += form.digest;
        }
        Form& out = forms_[Index(rule)];
        out.total = total.Finish();
        out.key = md5.HashText(out.total + all);
    }
}

std::optional<ProjectListing> ProjectListing::Walk(const std::string& root, const std::atomic<bool>* stop) {
    scan::FolderScanner scanner(root, kNoFilter, stop);
    CollectingSink sink;
    if (scanner.Scan(sink).status != scan::ScanStatus::Complete) return std::nullopt;
    ProjectListing listing;
    listing.folders_.reserve(sink.folders.size());
    for (auto& f : sink.folders) {
        auto folder = std::make_shared<Folder>(Folder{std::move(f.name), {}, std::move(f.files), {}});
        folder->order = OrderOf(folder->name);
        Seal(*folder);
        listing.folders_.push_back(std::move(folder));
    }
    // The walk's order is this order already; kept sorted for the searches of RefreshFolder.
    std::stable_sort(listing.folders_.begin(), listing.folders_.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    listing.Finish();
    return listing;
}

FolderDigests ProjectListing::Digests(scan::ScanRule rule) const {
    FolderDigests digests;
    for (const auto& f : folders_)
        if (f->forms[Index(rule)].files > 0) digests.emplace(f->name, f->forms[Index(rule)].digest);
    return digests;
}

bool ProjectListing::RefreshFolder(const std::string& root, std::string_view relative) {
    const std::string foldername = NativeToFoldername(relative);
    std::vector<std::string> order = OrderOf(foldername);
    auto files = scan::RecordedFilesOf(root, scan::layout::kRootFolderName == foldername ? "" : foldername, kNoFilter);
    const auto at = std::lower_bound(folders_.begin(), folders_.end(), order,
                                     [](const auto& f, const std::vector<std::string>& o) { return f->order < o; });
    if (!files) {
        const std::string path = relative.empty() ? root : root + platform::kPathSeparator + std::string(relative);
        if (platform::Exists(path)) return false;
        // Gone, and with it every folder below it.
        auto end = at;
        while (end != folders_.end() && (*end)->order.size() >= order.size() &&
               std::equal(order.begin(), order.end(), (*end)->order.begin()))
            ++end;
        folders_.erase(at, end);
        return true;
    }
    const bool listed = at != folders_.end() && (*at)->order == order;
    if (files->empty()) {
        if (listed) folders_.erase(at);
    } else {
        auto folder = std::make_shared<Folder>(Folder{foldername, std::move(order), std::move(*files), {}});
        Seal(*folder);
        if (listed) *at = std::move(folder);
        else folders_.insert(at, std::move(folder));
    }
    return true;
}

bool ProjectListing::RefreshFolders(const std::string& root, const std::vector<std::string_view>& relatives) {
    for (const std::string_view relative : relatives)
        if (!RefreshFolder(root, relative)) return false;
    if (!relatives.empty()) Finish();
    return true;
}

bool ProjectListing::Write(const std::string& projectName, const UserRecord& user, const std::string& path,
                           const ListForm& form) const {
    scan::ScanRequest request;
    request.projectName = projectName;
    request.userName = user.name;
    request.kind = scan::ListKind::ServerList;
    request.folderWritable = [&user](std::string_view foldername) { return MayWrite(user, std::string(foldername)); };
    const std::size_t rule = Index(form.rule);
    if (form.keyed) request.listKey = forms_[rule].key;
    auto writer = scan::ScanDocumentWriter::Create(path, request);
    if (!writer) return false;
    int number = 1;
    for (const auto& folder : folders_) {
        const Folder& f = *folder;
        const FolderForm& folderForm = f.forms[rule];
        if (folderForm.files == 0) continue;
        writer->BeginFolder(number++, f.name);
        const auto before = form.base ? form.base->find(f.name) : FolderDigests::const_iterator();
        if (form.base && before != form.base->end() && before->second == folderForm.digest) {
            writer->FilesAsBefore();
        } else {
            int file = 1;
            for (const auto& r : f.files)
                if (InForm(form.rule, f, r)) writer->AddFile(file++, {r.name, r.time, r.size});
        }
        writer->EndFolder(folderForm.hash);
    }
    writer->Finish(forms_[rule].total);
    return writer->Commit();
}

}  // namespace quillet::storage
