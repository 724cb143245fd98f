#include "services/storage/file_store.h"

#include "platform/disk_space.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "platform/local_time.h"
#include "platform/random.h"
#include "shared/md5.h"
#include "shared/trash_folder.h"
#include "shared/zip_util.h"

#include <algorithm>
#include <vector>

namespace quillet::storage {
namespace {

bool SyncFile(const std::string& path) {
    platform::File f;
    return f.Open(path, platform::FileMode::ReadWrite) && f.Sync();
}

enum class SmallRead { Read, TooLarge, Failed };

// The whole of a file of at most limit bytes, from one open.
SmallRead ReadSmallFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    platform::File f;
    if (!f.Open(path, platform::FileMode::ReadShared)) return SmallRead::Failed;
    const std::int64_t length = f.Length();
    if (length < 0) return SmallRead::Failed;
    if (static_cast<std::uint64_t>(length) > limit) return SmallRead::TooLarge;
    // One byte more than the length shows a file that grew meanwhile; it is read on to its end.
    bytes.resize(static_cast<std::size_t>(length) + 1);
    std::size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > limit) return SmallRead::TooLarge;
            bytes.resize(std::min(limit + 1, total * 2));
        }
        const std::int64_t n = f.Read(bytes.data() + total, bytes.size() - total);
        if (n < 0) return SmallRead::Failed;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    bytes.resize(total);
    return SmallRead::Read;
}

// Unpacks an upload held in memory, checks it and writes it, synced, to a new file in tmp.
StoreResult WriteUnpacked(const DataPaths& paths, const UploadedFile& upload, std::string& plain) {
    std::vector<std::uint8_t> content;
    if (upload.size < 0 ||
        !CZipUtil::ExtractBytes(upload.receivedBytes, "transfer.dat", static_cast<std::size_t>(upload.size), content))
        return StoreResult::Unpacked;
    CMD5 md5;
    if (static_cast<std::int64_t>(content.size()) != upload.size ||
        md5.HashBytes(content.data(), content.size()) != upload.digest)
        return StoreResult::DigestMismatch;
    plain = NewTempPath(paths, ".dat");
    platform::File f;
    if (!f.Open(plain, platform::FileMode::CreateNew)) {
        plain.clear();
        return StoreResult::Failed;
    }
    if (!f.Write(content.data(), content.size()) || !f.Sync()) {
        f.Close();
        (void)platform::RemoveFile(plain);
        plain.clear();
        return StoreResult::Failed;
    }
    return StoreResult::Stored;
}

// Unpacks (up to the limit) the upload received into a file, checks it and syncs it; plain is
// the file to store. receivedPath is removed.
StoreResult UnpackReceivedFile(const DataPaths& paths, const UploadedFile& upload, std::string& plain) {
    plain = upload.receivedPath;
    if (upload.size <= kLargestPackedSize) {
        plain = NewTempPath(paths, ".dat");
        CZipUtil zip;
        // Never more than the declared size: the disc reserve was counted for that much.
        const bool extracted = upload.size >= 0 && zip.ExtractFile(upload.receivedPath, "transfer.dat", plain,
                                                                   static_cast<std::uint64_t>(upload.size));
        (void)platform::RemoveFile(upload.receivedPath);
        if (!extracted) {
            (void)platform::RemoveFile(plain);
            plain.clear();
            return StoreResult::Unpacked;
        }
    }
    CMD5 md5;
    StoreResult r = StoreResult::Stored;
    if (platform::FileLength(plain) != upload.size || md5.HashFile(plain) != upload.digest)
        r = StoreResult::DigestMismatch;
    else if (!SyncFile(plain))
        r = StoreResult::Failed;
    if (r != StoreResult::Stored) {
        (void)platform::RemoveFile(plain);
        plain.clear();
    }
    return r;
}

// Packs bytes read as the snapshot of a small file.
bool PackInMemory(const std::vector<std::uint8_t>& content, PackedFile& out) {
    CMD5 md5;
    out.digest = md5.HashBytes(content.data(), content.size());
    if (!CZipUtil::PackBytes("transfer.dat", content, out.zipBytes)) out.digest.clear();
    return !out.digest.empty();
}

}  // namespace

std::string NewTempPath(const DataPaths& paths, const std::string& extension) {
    (void)platform::MakeFolderPath(paths.Temp());
    std::uint8_t r[12];
    platform::FillRandom(r, sizeof r);
    return paths.Temp() + "/" + HexLower(r, sizeof r) + extension;
}

// A free path in today's trash folder for relativeFile (its folders are created); "" when none is
// found.
std::string FreeTrashPath(const DataPaths& paths, const std::string& project, const std::string& relativeFile) {
    const platform::LocalTime t = platform::CurrentLocalTime();
    std::vector<std::string> folders;
    for (std::size_t start = 0, slash; (slash = relativeFile.find('/', start)) != std::string::npos; start = slash + 1)
        folders.push_back(relativeFile.substr(start, slash - start));
    const std::string name = relativeFile.substr(relativeFile.rfind('/') + 1);
    const auto folder = MakeTrashFolders(paths.Trash(project) + "/" + TrashDayName(t), folders, t);
    if (!folder) return std::string();
    return quillet::FreeTrashPath(*folder + "/" + name, t).value_or(std::string());
}

// Puts a second copy of source into the trash and leaves source where it is: a hard link, or a
// synced copy where the trash is on another file system.
bool KeepInTrash(const DataPaths& paths, const std::string& project, const std::string& relativeFile,
                 const std::string& source) {
    const std::string kept = FreeTrashPath(paths, project, relativeFile);
    if (kept.empty()) return false;
    if (platform::HardLink(source, kept)) return true;
    if (platform::CopyFile(source, kept, platform::IfTargetExists::Fail) && SyncFile(kept)) {
        if (const auto st = platform::StatusOf(source)) (void)platform::SetModifiedTime(kept, st->modifiedUnixNanos);
        return true;
    }
    (void)platform::RemoveFile(kept);
    return false;
}

bool MoveToTrash(const DataPaths& paths, const std::string& project, const std::string& relativeFile,
                 const std::string& source) {
    const std::string target = FreeTrashPath(paths, project, relativeFile);
    return !target.empty() && platform::RenameNoReplace(source, target);
}

void PurgeTrash(const DataPaths& paths, const std::string& project, int days) {
    PurgeTrashDays(paths.Trash(project), platform::CurrentLocalTime(), days);
}

StoreResult StoreUpload(const DataPaths& paths, const std::string& project,
                        const std::string& relativeFile, const std::string& target,
                        const UploadedFile& upload, platform::Mutex& placement, const StoreSeam& seam) {
    std::string plain;
    const StoreResult checked = upload.receivedPath.empty() ? WriteUnpacked(paths, upload, plain)
                                                            : UnpackReceivedFile(paths, upload, plain);
    if (checked != StoreResult::Stored) return checked;
    return PlaceFile(paths,
                     {.project = project, .relativeFile = relativeFile, .target = target, .plain = plain,
                      .windowsTime = upload.windowsTime},
                     placement, seam);
}

bool DiscFull(const std::string& folder) {
    constexpr std::int64_t kFewBlocks = 64 * 1024;
    const auto space = platform::DiskSpaceOf(folder);
    return space && (!space->namesLeft || space->freeBytes < kFewBlocks);
}

namespace {

// A placement that failed: plain goes, which gives back room and a name; a full disc is told as such.
StoreResult PlacementFailed(const DataPaths& paths, const std::string& plain, StoreResult r) {
    // Looked at before the file goes.
    const bool full = DiscFull(paths.data);
    (void)platform::RemoveFile(plain);
    return full ? StoreResult::NoSpace : r;
}

}  // namespace

StoreResult PreparePlacement(const DataPaths& paths, const PlaceRequest& request) {
    if (!platform::SetModifiedTime(request.plain, platform::UnixNanosFromFileTime(request.windowsTime)))
        return PlacementFailed(paths, request.plain, StoreResult::Failed);
    (void)platform::MakeFolderPath(platform::ParentFolder(request.target));
    return StoreResult::Stored;
}

StoreResult PlacePrepared(const DataPaths& paths, const PlaceRequest& request, platform::Mutex&,
                          const StoreSeam& seam) {
    const std::string& target = request.target;
    const std::string& plain = request.plain;
    auto fail = [&](StoreResult r) { return PlacementFailed(paths, plain, r); };
    // Most files are new: a rename that refuses to replace anything places them in one call, and
    // only what stands at the target is looked at.
    if (platform::RenameNoReplace(plain, target)) return StoreResult::Stored;
    auto standing = platform::StatusOf(target);
    // A folder of that name that its files have left (a folder turned into a file on a client)
    // lists as nothing and gives way; one that still holds anything does not.
    if (standing && standing->isFolder && platform::RemoveFolder(target)) standing.reset();
    if (standing && !standing->isRegular) return fail(StoreResult::Failed);
    if (!standing) return platform::RenameNoReplace(plain, target) ? StoreResult::Stored : fail(StoreResult::Failed);
    // The old version stays under its name until the new one replaces it in one rename: a kill at
    // any moment leaves the project with one of the two, never without the file.
    if (!KeepInTrash(paths, request.project, request.relativeFile, target)) return fail(StoreResult::Failed);
    if (seam && !seam(StorePoint::OldVersionInTrash)) return StoreResult::Failed;
    return platform::RenameReplace(plain, target) ? StoreResult::Stored : fail(StoreResult::Failed);
}

StoreResult PlaceFile(const DataPaths& paths, const PlaceRequest& request, platform::Mutex& placement,
                      const StoreSeam& seam) {
    const StoreResult prepared = PreparePlacement(paths, request);
    if (prepared != StoreResult::Stored) return prepared;
    const platform::MutexLock lock(placement);
    return PlacePrepared(paths, request, placement, seam);
}

bool PackForDownload(const DataPaths& paths, const std::string& source, PackInto into, PackedFile& out) {
    if (into == PackInto::MemoryWhenSmall) {
        std::vector<std::uint8_t> content;
        const SmallRead read = ReadSmallFile(source, static_cast<std::size_t>(kHeldInMemorySize), content);
        if (read == SmallRead::Failed) return false;
        if (read == SmallRead::Read) return PackInMemory(content, out);
    }
    const std::int64_t size = platform::FileLength(source);
    if (size < 0) return false;
    out.zipPath = NewTempPath(paths, ".zip");
    CMD5 md5;
    if (size > kLargestPackedSize) {
        // A failed copy (a full disk) must not leave its part behind in tmp.
        if (platform::CopyFile(source, out.zipPath, platform::IfTargetExists::Fail))
            out.digest = md5.HashFile(out.zipPath);
        if (out.digest.empty()) (void)platform::RemoveFile(out.zipPath);
        return !out.digest.empty();
    }
    // The snapshot keeps the digest and the packed bytes the same file even when the original is
    // replaced while we pack.
    const std::string snapshot = NewTempPath(paths, ".dat");
    bool ok = platform::CopyFile(source, snapshot, platform::IfTargetExists::Fail);
    if (ok) out.digest = md5.HashFile(snapshot);
    CZipUtil zip;
    ok = ok && !out.digest.empty() && zip.SetArchive(out.zipPath) && zip.AddFile("transfer.dat", snapshot);
    (void)platform::RemoveFile(snapshot);
    if (!ok) (void)platform::RemoveFile(out.zipPath);
    return ok;
}

}  // namespace quillet::storage
