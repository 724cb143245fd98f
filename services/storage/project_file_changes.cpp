#include "services/storage/project_file_changes.h"

#include "platform/file_system.h"
#include "services/storage/file_store.h"
#include "services/storage/project_paths.h"
#include "services/storage/server_config.h"
#include "shared/md5.h"

#include <mutex>
#include <optional>

namespace quillet::storage {
namespace {

std::string Quoted(const std::string& folder, const std::string& name) { return "'" + folder + "\\" + name + "'"; }

// The folders that a deletion or a move leaves empty go too, from the file's own upwards, never
// the project's root: no list shows them, and one would stand in the way of a file of its name.
void RemoveEmptiedFolders(const std::string& root, std::string relative) {
    while (!relative.empty() && platform::RemoveFolder(root + "/" + relative)) {
        const std::size_t slash = relative.rfind('/');
        relative = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    }
}

bool UserMayWrite(const CommandContext& c, const std::string& folder) {
    const ServerConfig config = c.server.config.Snapshot();
    const ProjectConfig* project = config.FindProject(c.session.project);
    const UserRecord* user = project ? project->FindUser(c.session.user) : nullptr;
    return user != nullptr && MayWrite(*user, folder);
}

struct Place {
    std::string path;      // on disc
    std::string relative;  // within the project, '/' between its parts; empty for the root folder
};

std::optional<Place> PlaceOf(const CommandContext& c, const std::string& folder, const std::string& name) {
    auto path = FileInProject(c.server.paths.ProjectRoot(c.session.project), folder, name);
    auto relative = FolderToRelative(folder);
    if (!path || !relative) {
        c.Log(LogLevel::Warning, "refused path outside the project: " + Quoted(folder, name));
        return std::nullopt;
    }
    return Place{*path, *relative};
}

std::string Joined(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

bool HasDigest(const std::string& path, const std::string& digest) {
    CMD5 md5;
    return md5.HashFile(path) == digest;
}

}  // namespace

FileChange DeleteProjectFile(CommandContext& c, const std::string& folder, const std::string& name) {
    const auto place = PlaceOf(c, folder, name);
    if (!place) return FileChange::Refused;
    if (!UserMayWrite(c, folder)) {
        c.Log(LogLevel::Warning, "no write access for '" + c.session.user + "' to delete " + Quoted(folder, name));
        return FileChange::NoWriteAccess;
    }
    const auto st = platform::StatusOf(place->path);
    if (!st) {
        c.Log(LogLevel::Info, "file to delete was already gone: " + Quoted(folder, name));
        return FileChange::AlreadyGone;
    }
    if (st->isFolder ||
        !MoveToTrash(c.server.paths, c.session.project, Joined(place->relative, name), place->path)) {
        c.Log(LogLevel::Error, "cannot delete " + Quoted(folder, name));
        return FileChange::Failed;
    }
    RemoveEmptiedFolders(c.server.paths.ProjectRoot(c.session.project), place->relative);
    c.Log(LogLevel::Info, "deleted " + Quoted(folder, name) + " from project '" + c.session.project + "' (kept in trash)");
    return FileChange::Done;
}

FileChange MoveProjectFile(CommandContext& c, const std::string& folder, const std::string& name,
                           const std::string& toFolder, const std::string& toName, const std::string& digest) {
    const auto from = PlaceOf(c, folder, name);
    const auto to = PlaceOf(c, toFolder, toName);
    if (!from || !to) return FileChange::Refused;
    const std::string what = Quoted(folder, name) + " to " + Quoted(toFolder, toName);
    if (!UserMayWrite(c, folder) || !UserMayWrite(c, toFolder)) {
        c.Log(LogLevel::Warning, "no write access for '" + c.session.user + "' to move " + what);
        return FileChange::NoWriteAccess;
    }
    const auto source = platform::StatusOf(from->path);
    if (!source) {
        c.Log(LogLevel::Info, "file to move is gone: " + what);
        return FileChange::NotFound;
    }
    if (!source->isRegular) {
        c.Log(LogLevel::Warning, "refused to move what is not a file: " + what);
        return FileChange::Refused;
    }
    // Read before the lock is taken: a large file would hold every placement up meanwhile.
    if (!HasDigest(from->path, digest)) {
        c.Log(LogLevel::Info, "not moved, not the version the client knows: " + what);
        return FileChange::Differs;
    }
    // Against a batch upload placing a file at either name meanwhile; a source replaced since it
    // was read is another version.
    const platform::MutexLock placing(c.server.projects.PlacementLock());
    const auto now = platform::StatusOf(from->path);
    if (!now || now->size != source->size || now->modifiedUnixNanos != source->modifiedUnixNanos ||
        now->fileId != source->fileId) {
        c.Log(LogLevel::Info, "not moved, changed while it was read: " + what);
        return FileChange::Differs;
    }
    if (platform::StatusOf(to->path)) {
        c.Log(LogLevel::Warning, "not moved, the target name is taken: " + what);
        return FileChange::Exists;
    }
    // A file on the way to the target folder stops MakeFolderPath; the rename never replaces.
    if (!platform::MakeFolderPath(platform::ParentFolder(to->path)) || !platform::RenameNoReplace(from->path, to->path)) {
        c.Log(LogLevel::Error, "cannot move " + what);
        return FileChange::Failed;
    }
    RemoveEmptiedFolders(c.server.paths.ProjectRoot(c.session.project), from->relative);
    c.Log(LogLevel::Info, "moved " + what + " in project '" + c.session.project + "'");
    return FileChange::Done;
}

FileChange CompareProjectFile(CommandContext& c, const std::string& folder, const std::string& name,
                              const std::string& digest) {
    const auto place = PlaceOf(c, folder, name);
    if (!place) return FileChange::Refused;
    const auto st = platform::StatusOf(place->path);
    if (!st || !st->isRegular) return FileChange::NotFound;
    return HasDigest(place->path, digest) ? FileChange::Done : FileChange::Differs;
}

}  // namespace quillet::storage
