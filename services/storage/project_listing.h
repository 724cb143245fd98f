#pragma once
// ProjectListing: a project's list held in memory (every recorded folder with its files, hashes
// and the total hash), so that a login's total hash and a user's server list come without a
// walk of the project folder. Brought up to date folder by folder (RefreshFolders) or made anew by
// a walk; both follow the scan's rules (folder_scanner.h), so the result is what a walk of the
// whole tree would give.
//
// The listing holds what the rule that records zero-length and dot files finds, and gives it in
// either rule's form (scan_rule.h): the plain form leaves those files out, and with them every
// folder that holds nothing else. Each form has its own hashes, digests and key; one walk serves
// both.
//
// Every folder also has a content digest (its hash and the sizes of its files) and the listing a
// key (the digest of every folder's name and content digest): two listings with the same key
// describe the same files with the same times and sizes. A client that asks for folder deltas
// names the key of the list it holds; folders whose content digest is unchanged since then are
// written without their files.
//
// Not thread-safe: the owner (ProjectListCache) guards it.

#include "scan/folder_scanner.h"
#include "services/storage/server_config.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::storage {

// Foldername -> content digest of every folder of one listing.
using FolderDigests = std::map<std::string, std::string, std::less<>>;

struct ListForm {
    scan::ScanRule rule = scan::ScanRule::Plain;
    bool keyed = false;                  // write General/ListKey (a client that asks for deltas)
    const FolderDigests* base = nullptr;  // folders whose digest is the same here: FilesAsBefore
};

class ProjectListing {
public:
    // Walks root; nullopt unless the walk completed.
    [[nodiscard]] static std::optional<ProjectListing> Walk(const std::string& root, const std::atomic<bool>* stop);

    [[nodiscard]] const std::string& TotalHash(scan::ScanRule rule) const { return forms_[Index(rule)].total; }
    [[nodiscard]] const std::string& Key(scan::ScanRule rule) const { return forms_[Index(rule)].key; }
    // The folders that the rule's form lists.
    [[nodiscard]] std::size_t FolderCount(scan::ScanRule rule) const;
    [[nodiscard]] FolderDigests Digests(scan::ScanRule rule) const;

    // Takes each folder of relatives (native separators, "" for root itself) as it is on the disc
    // now; a folder that is gone is dropped with everything below it. A folder costs its own
    // files; the totals and keys are made once, from the folders' kept hashes, after the last.
    // false when one exists but cannot be read: only a walk (which then fails as well) may tell
    // what the tree holds, and this listing is left half brought up to date.
    [[nodiscard]] bool RefreshFolders(const std::string& root, const std::vector<std::string_view>& relatives);

    // Writes the server list for user to path (with Size, FolderWrite where the user may not
    // write, and what form asks for). false when the document could not be written.
    [[nodiscard]] bool Write(const std::string& projectName, const UserRecord& user, const std::string& path,
                             const ListForm& form) const;

private:
    static constexpr std::size_t kRules = 2;
    static constexpr std::size_t Index(scan::ScanRule rule) { return rule == scan::ScanRule::Plain ? 0 : 1; }
    struct FolderForm {
        std::size_t files = 0;  // 0: the form does not list the folder
        std::string hash;
        std::string digest;     // content digest
    };
    struct Folder {
        std::string name;                // Foldername
        std::vector<std::string> order;  // digests of its components: the walk's order
        std::vector<scan::RecordedFile> files;
        FolderForm forms[kRules];
    };
    struct Form {
        std::string total;
        std::string key;
    };
    ProjectListing() = default;
    static std::vector<std::string> OrderOf(std::string_view foldername);
    static bool InForm(scan::ScanRule rule, const Folder& folder, const scan::RecordedFile& file);
    static void Seal(Folder& folder);  // each form's hash and digest from the files
    bool RefreshFolder(const std::string& root, std::string_view relative);  // leaves forms_ as they were
    void Finish();  // each form's total hash and key

    // Ascending by order; every one holds files under some rule. A folder is never changed once
    // made, only replaced, so the copy the cache makes to bring a listing up to date shares the
    // folders it does not touch.
    std::vector<std::shared_ptr<const Folder>> folders_;
    Form forms_[kRules];
};

}  // namespace quillet::storage
