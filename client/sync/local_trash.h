#pragma once
// The client's trash: a file that a sync deletes or replaces in a project folder is kept in
// BASE/Trash/PROJECT/YYYY-MM-DD/ under its path in the project, and purged after TrashDays. The
// user brings a file back by copying it from there.

#include "client/sync/local_files.h"

#include <optional>
#include <string>

namespace quillet {
class LocalClock;
}

namespace quillet::sync {

class LocalTrash {
public:
    // clock must outlive the trash; it names the day folders and ages them.
    LocalTrash(const std::string& baseFolder, const std::string& projectName, const LocalClock& clock);

    // Moves the file at path (the list entry foldername\filename) into today's folder. false when
    // it could not be moved; the file then stays where it is.
    [[nodiscard]] bool MoveIn(const std::string& path, const std::string& foldername, const std::string& filename) const;
    // Keeps the version at path that is about to be replaced: a second name in today's folder (a
    // hard link), a copy with the same time where links fail. false when neither worked.
    [[nodiscard]] bool KeepCopy(const std::string& path, const std::string& foldername,
                                const std::string& filename) const;
    // Removes the day folders older than days.
    void Purge(int days) const;

    [[nodiscard]] const std::string& Root() const { return root_; }

private:
    // A free path in today's folder for the entry, its folders made; nullopt when there is none.
    [[nodiscard]] std::optional<std::string> Target(const std::string& foldername, const std::string& filename) const;

    std::string root_;  // empty when the project name cannot be a folder name: no trash then
    const LocalClock& clock_;
};

struct SyncContext;
// The trash of the project a comparison works on.
[[nodiscard]] LocalTrash TrashOf(const SyncContext& context);

enum class Replacement { Ready, ChangedSinceScan, NotKept };

// Whether the received file may take the place of the local one: the local file is still as the
// scan saw it, and a version that stands there has been kept in the trash.
[[nodiscard]] Replacement PrepareReplacement(const LocalTrash& trash, const std::string& path,
                                             const std::optional<ScannedVersion>& scanned,
                                             const std::string& foldername, const std::string& filename);

}  // namespace quillet::sync
