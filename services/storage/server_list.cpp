#include "services/storage/server_list.h"

#include "services/storage/project_listing.h"

namespace quillet::storage {

bool WriteServerList(const std::string& projectRoot, const std::string& projectName, const UserRecord& user,
                     const std::string& documentPath, scan::ScanRule rule, const std::atomic<bool>* stop) {
    const auto listing = ProjectListing::Walk(projectRoot, stop);
    return listing && listing->Write(projectName, user, documentPath, ListForm{rule, false, nullptr});
}

}  // namespace quillet::storage
