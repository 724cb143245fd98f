#include "scan/folder_scanner.h"

#include "scan/name_fault.h"
#include "scan/scan_hashes.h"
#include "scan/scan_layout.h"
#include "scan/storable_name.h"
#include "platform/file_system.h"
#include "shared/md5.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quillet::scan {
namespace {

struct FileCandidate {
    std::string digest;
    std::string name;
    ListTime time;
    std::int64_t size = 0;
    FileStamp stamp;
};

struct FolderCandidate {
    std::string digest;
    std::string name;
};

struct Listing {
    std::vector<FileCandidate> files;
    std::vector<FolderCandidate> subfolders;
    std::vector<std::string> links;  // names of symbolic links, in listing order
};

template <typename T>
void SortByDigest(std::vector<T>& items) {
    // Lower-case hex digests: plain character order is the case-blind order. Equal digests mean
    // equal names, which one folder cannot hold twice.
    std::sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.digest < b.digest; });
}

bool BelowLengthLimit(const std::string& path, std::int64_t listedSize) {
    if (listedSize < kMaxRecordedFileLength) return true;
    // The length is taken by opening the file; one that cannot be opened counts as -1 and so
    // stays a candidate, unless it has gone since the listing. Only files that look too large
    // are opened at all.
    const std::int64_t length = platform::FileLength(path);
    if (length < 0) return platform::Exists(path);
    return length < kMaxRecordedFileLength;
}

// Reads one folder into its sorted candidates; nullopt when it cannot be read. atRoot: the folder
// is the project root.
std::optional<Listing> ListCandidates(const std::string& folder, ScanRule rule, bool atRoot, CMD5& md5,
                                      const std::atomic<bool>* stop) {
    auto entries = platform::ListFolderEntries(folder);
    if (!entries) return std::nullopt;
    Listing listing;
    for (auto& e : *entries) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        switch (e.kind) {
            case platform::EntryKind::Folder:
                listing.subfolders.push_back({md5.HashText(e.name), std::move(e.name)});
                break;
            case platform::EntryKind::File:
                // Under the plain rule a zero-length file is a folder candidate that finds nothing
                // inside: never recorded, so it is dropped here.
                if (RuleRecordsFile(rule, e.name, e.size, atRoot) &&
                    BelowLengthLimit(folder + platform::kPathSeparator + e.name, e.size)) {
                    const FileStamp stamp{e.size, e.modifiedUnixNanos, e.changedUnixNanos, e.fileId};
                    listing.files.push_back({md5.HashText(e.name), std::move(e.name),
                                             ListTimeFromUnixNanos(e.modifiedUnixNanos), e.size, stamp});
                }
                break;
            case platform::EntryKind::Link:  // never recorded, never followed, but told
                listing.links.push_back(std::move(e.name));
                break;
            case platform::EntryKind::Other:  // devices, pipes, sockets
                break;
        }
    }
    SortByDigest(listing.files);
    SortByDigest(listing.subfolders);
    return listing;
}

std::string SlashPath(std::string_view relative) {
    std::string path(relative);
    std::replace(path.begin(), path.end(), layout::kFoldernameSeparator, '/');
    return path;
}

// A skip for the name's own fault, without its path; nullopt when the name is safe and storable.
std::optional<SkippedName> NameSkip(std::string_view name) {
    std::optional<NameFault> fault = FindNameFault(name);
    if (!fault) return std::nullopt;
    return SkippedName{{}, fault->reason, fault->kind, std::move(fault->character)};
}

// Why a file the filter lets through is still left out, without its path; nullopt when it is
// recorded.
std::optional<SkippedName> FileSkipReason(std::string_view foldername, std::string_view name) {
    if (auto skip = NameSkip(name)) return skip;
    if (!FitsTransferRequest(foldername, name)) return SkippedName{{}, SkipReason::PathTooLong, {}, {}};
    return std::nullopt;
}

// Why the walk does not enter the folder name below parent (backslashes, "" for the root) that
// the filter lets through; nullopt when it does.
std::optional<SkippedName> FolderSkipReason(std::string_view parent, std::string_view name) {
    if (auto skip = NameSkip(name)) return skip;
    // Its files would be listed under the root's own Foldername.
    if (parent.empty() && name == layout::kRootFolderName) return SkippedName{{}, SkipReason::RootFolderCollision, {}, {}};
    const std::string relative = parent.empty() ? std::string(name)
                                                : std::string(parent) + layout::kFoldernameSeparator + std::string(name);
    // No file below it could be sent: one warning for the folder, not one per file.
    if (!FitsTransferRequest(relative, "x")) return SkippedName{{}, SkipReason::PathTooLong, {}, {}};
    return std::nullopt;
}

// The numbering and hashing state of one scan. Files arrive folder by folder in traversal order;
// a folder gets its number when its first recorded file arrives, so folders without recorded
// files take no number and enter no hash.
class Recorder {
public:
    Recorder(ScanSink& sink, const ScanFilter& filter, ScanOutcome& outcome)
        : sink_(sink), filter_(filter), outcome_(outcome) {}

    // relative: the folder's path below the root with backslashes, empty for the root.
    // ignore: the folder's state under the ignore patterns (null without any).
    void RecordFiles(const std::string& relative, const std::vector<FileCandidate>& files,
                     const IgnoreRules::FolderState* ignore) {
        int fileNumber = 1;
        const std::string_view foldername =
            relative.empty() ? layout::kRootFolderName : std::string_view(relative);
        for (const auto& f : files) {
            if (filter_.ExcludesFile(f.name)) continue;
            if (ignore != nullptr && filter_.Ignore()->IgnoresFile(*ignore, f.name)) {
                ++outcome_.ignoredCount;
                continue;
            }
            if (auto skip = FileSkipReason(foldername, f.name)) {
                skip->path = Join(SlashPath(relative), f.name);
                outcome_.skipped.push_back(std::move(*skip));
                continue;
            }
            if (!folderOpen_) {
                sink_.BeginFolder(folderNumber_, foldername);
                folderOpen_ = true;
                ++outcome_.folderCount;
            }
            sink_.AddFile(fileNumber, {f.name, f.time, f.size, f.stamp});
            lines_.AddFile(foldername, f.name, f.time);
            ++fileNumber;
            ++outcome_.fileCount;
        }
        if (folderOpen_) CloseFolder();
    }

    void Finish() {
        outcome_.totalHash = total_.Finish();
        sink_.Finish(outcome_.totalHash);
    }

    // The symbolic links of the folder at relative that the filter lets through: a link the
    // filter or the rule would leave out under its name is no loss worth a warning.
    void ReportLinks(const std::string& relative, const std::vector<std::string>& links,
                     const IgnoreRules::FolderState* ignore) {
        for (const std::string& name : links) {
            if (filter_.ExcludesFile(name) || filter_.ExcludesFolder(name)) continue;
            if (ignore != nullptr && (filter_.Ignore()->IgnoresFile(*ignore, name) ||
                                      !filter_.Ignore()->EnterFolder(*ignore, name)))
                continue;
            if (filter_.Rule() == ScanRule::Plain && ScanFilter::IsHiddenName(name)) continue;
            outcome_.skipped.push_back({Join(SlashPath(relative), name), SkipReason::SymbolicLink, {}, {}});
        }
    }

    static std::string Join(const std::string& parent, std::string_view name) {
        return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
    }

private:
    void CloseFolder() {
        const std::string hash = lines_.Finish();
        sink_.EndFolder(hash);
        total_.AddFolderHash(hash);
        folderOpen_ = false;
        ++folderNumber_;
    }

    ScanSink& sink_;
    const ScanFilter& filter_;
    ScanOutcome& outcome_;
    FolderHashBuilder lines_;
    TotalHashBuilder total_;
    int folderNumber_ = 1;
    bool folderOpen_ = false;
};

// One folder on the current path of the depth-first walk, with the subfolders still to visit.
struct Level {
    std::string path;      // native path
    std::string relative;  // below the root, backslashes; empty for the root
    std::vector<FolderCandidate> subfolders;
    std::size_t next = 0;
    IgnoreRules::FolderState ignore{};  // unused without ignore patterns
};

}  // namespace

std::optional<std::vector<RecordedFile>> RecordedFilesOf(const std::string& root, std::string_view relative,
                                                         const ScanFilter& filter) {
    std::string path = root;
    std::string parent;
    bool walked = true;
    const IgnoreRules* ignore = filter.Ignore();
    std::optional<IgnoreRules::FolderState> state;
    if (ignore != nullptr) state = ignore->Root();
    for (std::size_t start = 0; !relative.empty() && start <= relative.size();) {
        const std::size_t end = std::min(relative.find(layout::kFoldernameSeparator, start), relative.size());
        const std::string_view name = relative.substr(start, end - start);
        if (filter.ExcludesFolder(name) || FolderSkipReason(parent, name)) walked = false;
        if (state) state = ignore->EnterFolder(*state, name);
        if (ignore != nullptr && !state) walked = false;
        if (!parent.empty()) parent += layout::kFoldernameSeparator;
        parent += name;
        path += platform::kPathSeparator;
        path += name;
        start = end + 1;
    }
    CMD5 md5;
    auto listing = ListCandidates(path, filter.Rule(), relative.empty(), md5, nullptr);
    if (!listing) return std::nullopt;
    std::vector<RecordedFile> files;
    if (!walked) return files;
    const std::string_view foldername = relative.empty() ? layout::kRootFolderName : relative;
    for (auto& f : listing->files) {
        if (filter.ExcludesFile(f.name) || FileSkipReason(foldername, f.name)) continue;
        if (state && ignore->IgnoresFile(*state, f.name)) continue;
        files.push_back({std::move(f.name), f.time, f.size});
    }
    return files;
}

FolderScanner::FolderScanner(std::string rootFolder, const ScanFilter& filter,
                             const std::atomic<bool>* stop)
    : root_(std::move(rootFolder)), filter_(filter), stop_(stop) {}

ScanOutcome FolderScanner::Scan(ScanSink& sink) {
    ScanOutcome outcome;
    if (!platform::IsFolder(root_)) {
        outcome.status = ScanStatus::RootMissing;
        outcome.failedPath = root_;
        return outcome;
    }
    const auto stopping = [this] { return stop_ && stop_->load(std::memory_order_relaxed); };
    CMD5 md5;
    Recorder recorder(sink, filter_, outcome);

    auto rootListing = ListCandidates(root_, filter_.Rule(), true, md5, stop_);
    if (!rootListing) {
        outcome.status = ScanStatus::UnreadableFolder;
        outcome.accessDenied = platform::IsAccessDenied(root_);
        outcome.failedPath = root_;
        return outcome;
    }
    const IgnoreRules* ignore = filter_.Ignore();
    IgnoreRules::FolderState rootState = ignore != nullptr ? ignore->Root() : IgnoreRules::FolderState{};
    recorder.RecordFiles("", rootListing->files, ignore != nullptr ? &rootState : nullptr);
    recorder.ReportLinks("", rootListing->links, ignore != nullptr ? &rootState : nullptr);

    std::vector<Level> stack;
    stack.push_back({root_, "", std::move(rootListing->subfolders), 0, std::move(rootState)});
    while (!stack.empty() && !stopping()) {
        Level& top = stack.back();
        if (top.next == top.subfolders.size()) {
            stack.pop_back();
            continue;
        }
        const std::string name = std::move(top.subfolders[top.next++].name);
        if (filter_.ExcludesFolder(name)) continue;
        std::optional<IgnoreRules::FolderState> inside;
        if (ignore != nullptr) {
            // An ignored folder is not entered: nothing below it is looked at.
            inside = ignore->EnterFolder(top.ignore, name);
            if (!inside) {
                ++outcome.ignoredCount;
                continue;
            }
        }
        if (auto skip = FolderSkipReason(top.relative, name)) {
            skip->path = Recorder::Join(SlashPath(top.relative), name);
            outcome.skipped.push_back(std::move(*skip));
            continue;
        }
        std::string path = top.path + platform::kPathSeparator + name;
        std::string relative = top.relative.empty() ? name : top.relative + layout::kFoldernameSeparator + name;
        auto listing = ListCandidates(path, filter_.Rule(), false, md5, stop_);
        if (!listing && !platform::Exists(path)) continue;  // deleted since its parent was listed
        if (!listing) {
            outcome.status = ScanStatus::UnreadableFolder;
            outcome.accessDenied = platform::IsAccessDenied(path);
            outcome.failedPath = std::move(path);
            return outcome;
        }
        const IgnoreRules::FolderState* state = inside ? &*inside : nullptr;
        recorder.RecordFiles(relative, listing->files, state);
        recorder.ReportLinks(relative, listing->links, state);
        // top may dangle after push_back: take nothing from it from here on.
        stack.push_back({std::move(path), std::move(relative), std::move(listing->subfolders), 0,
                         inside ? std::move(*inside) : IgnoreRules::FolderState{}});
    }
    if (stopping()) outcome.status = ScanStatus::Stopped;
    recorder.Finish();
    return outcome;
}

}  // namespace quillet::scan
