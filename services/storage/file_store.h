#pragma once
// Writing project files safely: a file reaches its real name only by a rename, after it has been
// unpacked, checked against its digest and synced; a file that is replaced or deleted first goes
// to the project's trash folder (DATA/trash/PROJECT/YYYY-MM-DD/...), from where an administrator
// can bring it back.

#include "platform/mutex.h"
#include "services/storage/project_paths.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillet::storage {

// Files above this size travel unpacked.
inline constexpr std::int64_t kLargestPackedSize = 2147483647;
// Files up to this size are stored and packed by the connection itself rather than by a job
// beside it: it takes milliseconds, well within a client's wait for the answer.
inline constexpr std::int64_t kStoreBeforeAnswerSize = 1024 * 1024;
// Files up to this size are received, unpacked, checked and packed in memory: one read of the
// original for a download, one write of the stored file for an upload, and no temporary files
// between (file-system calls, not bytes, are what small files cost).
inline constexpr std::int64_t kHeldInMemorySize = 256 * 1024;
// The most packed bytes of such an upload that are held in memory; should a client send more, the
// rest goes to a file in tmp as for any other upload. A packed file is never much larger than the
// file itself.
inline constexpr std::size_t kReceivedInMemoryLimit = kHeldInMemorySize + kHeldInMemorySize / 64 + 64 * 1024;

// A fresh, unused path in DATA/tmp with the given extension.
[[nodiscard]] std::string NewTempPath(const DataPaths& paths, const std::string& extension);

// NoSpace: not written because the data folder's file system is full (no bytes or no names left).
enum class StoreResult { Stored, Unpacked, DigestMismatch, Failed, NoSpace };

// Whether the file system that holds folder has no room left for a new file, after a write there
// failed: no names (inodes) left, or less than a few blocks.
[[nodiscard]] bool DiscFull(const std::string& folder);

struct UploadedFile {
    std::string receivedPath;  // the packed (or, above the limit, plain) bytes as they arrived
    std::span<const std::uint8_t> receivedBytes;  // the packed bytes when receivedPath is empty
    std::int64_t size = 0;     // declared size of the file
    std::string digest;        // declared HashFile of the file
    std::int64_t windowsTime = 0;
};

// The moments inside StoreUpload at which a test may cut it short, as a kill would.
enum class StorePoint {
    OldVersionInTrash,  // the file that stood at the target is in the trash, the new one not yet in place
};
// Called at each point; false ends the store there (the result is Failed, nothing is cleaned up).
using StoreSeam = std::function<bool(StorePoint)>;

// Unpacks (never past the declared size) and checks the upload, then places it at target
// (folders are created) after syncing it. The file that stood there is first linked (or copied)
// into the trash and then replaced in one rename, so the target name always holds one whole
// version. placement is held while a file takes its place, so that of two stores to one name
// neither replaces a version the other has not yet kept in the trash. receivedPath is removed in
// every case.
[[nodiscard]] StoreResult StoreUpload(const DataPaths& paths, const std::string& project,
                                      const std::string& relativeFile, const std::string& target,
                                      const UploadedFile& upload, platform::Mutex& placement,
                                      const StoreSeam& seam = {}) EXCLUDES(placement);
// A file already checked and synced in DATA/tmp, and the place it takes in a project.
struct PlaceRequest {
    std::string project;
    std::string relativeFile;  // within the project (its trash copy is named after it)
    std::string target;        // the path it takes
    std::string plain;         // the checked file in DATA/tmp
    std::int64_t windowsTime = 0;
};
// The second half of StoreUpload: gives request.plain its time and places it at request.target as
// StoreUpload does. plain is gone afterwards unless the seam cut the store short.
[[nodiscard]] StoreResult PlaceFile(const DataPaths& paths, const PlaceRequest& request,
                                    platform::Mutex& placement, const StoreSeam& seam = {}) EXCLUDES(placement);
// PlaceFile in two steps, for a caller that places many files under one hold of the lock: the
// time and the folders first (Stored, or the failure, plain then gone), then the placement.
[[nodiscard]] StoreResult PreparePlacement(const DataPaths& paths, const PlaceRequest& request);
[[nodiscard]] StoreResult PlacePrepared(const DataPaths& paths, const PlaceRequest& request, platform::Mutex& placement,
                                        const StoreSeam& seam = {}) REQUIRES(placement);
// Moves a project file (relative path within the project) to the trash. false when it could not
// be moved.
[[nodiscard]] bool MoveToTrash(const DataPaths& paths, const std::string& project,
                               const std::string& relativeFile, const std::string& source);
// Removes trash day folders older than days.
void PurgeTrash(const DataPaths& paths, const std::string& project, int days);

struct PackedFile {
    std::string zipPath;                 // in DATA/tmp (the caller removes it); empty when in memory
    std::vector<std::uint8_t> zipBytes;  // the archive, when it was packed in memory
    std::string digest;                  // HashFile of the file as it was packed
};
enum class PackInto { File, MemoryWhenSmall };
// Takes a snapshot of source and packs it as the one entry "transfer.dat" (files above the limit
// are copied unpacked). With MemoryWhenSmall a file up to kHeldInMemorySize is read once and
// packed in memory; the read is the snapshot. Either way digest and archive describe the same
// bytes, even when the original is replaced meanwhile. false when the file cannot be read.
[[nodiscard]] bool PackForDownload(const DataPaths& paths, const std::string& source, PackInto into,
                                   PackedFile& out);

}  // namespace quillet::storage
