#pragma once
// The ignore patterns a project's session follows, and the note of those its last complete
// session followed.
//
// The root's ignore file is read once at the start of each cycle and its rules hold for the whole
// session, the scan after the transfers included: an ignore file that a session downloads takes
// effect with the next cycle. A file that cannot be read or breaks a bound of the parser leaves
// only itself to sync (IgnoreRules::AllButTheIgnoreFile), so that nothing moves on a guess and a
// mended file still arrives from the server.
//
// The note (Config/IgnoreRules_N_PROJECT.txt) holds the rules of the last complete session; a
// path those ignored and the present ones do not is new to this session's comparison: it is
// copied where it is missing, never deleted on either side, since whatever the record says of it
// dates from before it was ignored.

#include "scan/ignore_rules.h"

#include <memory>
#include <optional>
#include <string>

namespace quillet::sync {

struct IgnoreInForce {
    std::shared_ptr<const scan::IgnoreRules> rules;  // never null
    std::string note;  // what the note file holds for these rules
    // The file was refused for this cause, or could not be read (unreadable).
    std::optional<scan::IgnoreFileError> refused;
    bool unreadable = false;
};

// The rules of the ignore file in rootFolder (none there: only the defaults).
[[nodiscard]] IgnoreInForce ReadIgnoreFile(const std::string& rootFolder, bool editorTempFiles);

// The rules a note file describes: nothing ignored without one, everything but the ignore file
// when it cannot be read, so that a damaged note deletes nothing.
[[nodiscard]] std::shared_ptr<const scan::IgnoreRules> ReadIgnoreNote(const std::string& path);
[[nodiscard]] bool WriteIgnoreNote(const std::string& path, const std::string& note);

}  // namespace quillet::sync
