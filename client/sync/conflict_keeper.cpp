#include "client/sync/conflict_keeper.h"

#include "client/sync/conflict_copy.h"
#include "client/sync/local_files.h"
#include "client/sync/project_record.h"
#include "client/sync/sync_log.h"
#include "client/sync/sync_transfers.h"
#include "platform/file_system.h"
#include "scan/list_time.h"
#include "protocol/text_format.h"

#include <optional>

namespace quillet::sync {
namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;

// Where the version goes: the first free conflict name, or one that already holds this very
// version (kept by an earlier session that did not end).
struct CopyPlace {
    std::string name;
    std::string path;
    bool alreadyKept = false;
};

// size: the version's length; a file at a copy name counts as this version only when it has the
// same time and this length (negative: unknown, so nothing counts as it).
std::optional<CopyPlace> FindCopyPlace(const SyncContext& c, const std::string& folder,
                                       const scan::ListFile& version, std::int64_t size) {
    const std::uint64_t time = version.Time()->Value();
    const std::int64_t unixSeconds =
        scan::UnixNanosFromListTime(scan::ListTime::FromValue(time)) / kNanosPerSecond;
    const platform::LocalTime when = platform::LocalTimeAt(unixSeconds);
    for (int number = 1; number <= kMaxConflictNumbers; ++number) {
        CopyPlace place;
        place.name = ConflictCopyName(version.name, when, c.settings.clientName, number);
        const auto path = LocalFilePath(c.project.rootFolder, folder, place.name);
        if (!path) return std::nullopt;
        place.path = *path;
        if (!platform::Exists(place.path)) return place;
        if (size >= 0 && StillAsScanned(place.path, ScannedVersion{time, size})) {
            place.alreadyKept = true;
            return place;
        }
    }
    return std::nullopt;
}

void Report(SyncContext& c, const std::string& folder, const std::string& name, const std::string& copy) {
    const std::string text =
        protocol::FormatText("%s\\%s: %s '%s'", {folder, name, Text(c, EngineText::ConflictKept), copy});
    Log(c, protocol::LogLevel::Warning, text);
    c.sink.PostInfoNotice(text);
    c.project.conflictsKept.fetch_add(1);
}

}  // namespace

std::optional<std::string> KeepLocalVersion(SyncContext& c, const std::string& folder, const scan::ListFile& scanned) {
    const auto original = LocalFilePath(c.project.rootFolder, folder, scanned.name);
    const auto status = original ? platform::StatusOf(*original) : std::nullopt;
    const auto place = status && scanned.Time() ? FindCopyPlace(c, folder, scanned, status->size) : std::nullopt;
    if (!place) return std::nullopt;
    if (place->alreadyKept) return place->path;
    // Built under a hidden name, which the scan passes over, so that a copy cut short never
    // stands under the copy's name.
    const std::string part = place->path.substr(0, place->path.size() - place->name.size()) + "." + place->name + ".part";
    const bool made = platform::CopyFile(*original, part, platform::IfTargetExists::Replace) &&
                      platform::SetModifiedTime(part, scan::UnixNanosFromListTime(*scanned.Time())) &&
                      StillAsScanned(*original, &scanned) && platform::RenameNoReplace(part, place->path);
    if (!made) {
        (void)platform::RemoveFile(part);
        return std::nullopt;
    }
    Report(c, folder, scanned.name, place->name);
    return place->path;
}

bool KeepServerVersion(SyncContext& c, const std::string& folder, const scan::ListFile& serverFile) {
    const auto place = serverFile.Time() ? FindCopyPlace(c, folder, serverFile, serverFile.size.value_or(-1))
                                         : std::nullopt;
    if (!place) return false;
    if (place->alreadyKept) return true;
    const auto time = static_cast<std::int64_t>(serverFile.Time()->Value());
    if (!DownloadAs(c, folder, serverFile.name, place->name, serverFile.size.value_or(0), time)) return false;
    // Both sides made the same change: one version, nothing to keep beside it.
    const auto original = LocalFilePath(c.project.rootFolder, folder, serverFile.name);
    if (original && SameBytes(place->path, *original)) {
        (void)platform::RemoveFile(place->path);
        return true;
    }
    // Back to the server under the copy's name, so that the server keeps that version at once; a
    // failure here only leaves it to the next cycle, which finds a new local file.
    (void)Upload(c, folder, place->name, LocalFileLength(place->path), time, time);
    Report(c, folder, serverFile.name, place->name);
    return true;
}

}  // namespace quillet::sync
