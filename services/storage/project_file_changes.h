#pragma once
// Deleting, moving and comparing one file of the session's project, with the checks every way of
// asking for it shares: the path stays inside the project, the user may write the folders, and a
// deleted file goes to the trash. The callers advance the data generation, drop the project's
// hashes and tell the watchers, once for what they changed.

#include "services/storage/commands.h"

#include <string>

namespace quillet::storage {

enum class FileChange {
    Done,           // deleted (into the trash) or moved
    AlreadyGone,    // deletion: nothing stood there; counts as done, changes nothing
    NoWriteAccess,  // the user may not write a folder concerned
    Refused,        // a path outside the project, or something other than a file
    NotFound,       // move: no file at the source
    Exists,         // move: the target name is taken (by a file or a folder)
    Differs,        // move: the source is not the version the digest names
    Failed,         // the file system refused
};

// Whether a change of this kind altered the project.
[[nodiscard]] inline bool Changed(FileChange change) { return change == FileChange::Done; }

[[nodiscard]] FileChange DeleteProjectFile(CommandContext& c, const std::string& folder, const std::string& name);
// Nothing goes to the trash: the file lives on under its new name, with its time. The folders the
// target needs are made; those the source leaves empty go.
[[nodiscard]] FileChange MoveProjectFile(CommandContext& c, const std::string& folder, const std::string& name,
                                         const std::string& toFolder, const std::string& toName,
                                         const std::string& digest);
// Done when the file is the version the digest names, Differs when not, NotFound or Refused.
[[nodiscard]] FileChange CompareProjectFile(CommandContext& c, const std::string& folder, const std::string& name,
                                            const std::string& digest);

}  // namespace quillet::storage
