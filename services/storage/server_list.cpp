#include "services/storage/server_list.h"

#include "scan/folder_scanner.h"
#include "scan/scan_document.h"
#include "scan/scan_sink.h"
#include "services/storage/project_paths.h"

namespace quillet::storage {
namespace {

// Takes nothing but the outcome: the login needs the total hash only.
class HashOnlySink final : public scan::ScanSink {
public:
    void BeginFolder(int, std::string_view) override {}
    void AddFile(int, const scan::ScannedFile&) override {}
    void EndFolder(std::string_view) override {}
    void Finish(std::string_view) override {}
};

// The server keeps no filters of its own: every client sees the whole project.
const scan::ScanFilter kNoFilter;

}  // namespace

std::optional<std::string> ProjectTotalHash(const std::string& projectRoot, const std::atomic<bool>* stop) {
    scan::FolderScanner scanner(projectRoot, kNoFilter, stop);
    HashOnlySink sink;
    const scan::ScanOutcome outcome = scanner.Scan(sink);
    if (outcome.status != scan::ScanStatus::Complete) return std::nullopt;
    return outcome.totalHash;
}

bool WriteServerList(const std::string& projectRoot, const std::string& projectName,
                     const UserRecord& user, const std::string& documentPath,
                     const std::atomic<bool>* stop) {
    scan::ScanRequest request;
    request.rootFolder = projectRoot;
    request.projectName = projectName;
    request.userName = user.name;
    request.kind = scan::ListKind::ServerList;
    request.folderWritable = [&user](std::string_view foldername) {
        return MayWrite(user, std::string(foldername));
    };
    request.stop = stop;
    return scan::WriteScanDocument(request, documentPath).status == scan::ScanStatus::Complete;
}

}  // namespace quillet::storage
