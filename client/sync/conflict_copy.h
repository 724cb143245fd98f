#pragma once
// The name under which the losing version of a file changed on both sides is kept beside the
// winner: "NAME (conflict YYYY-MM-DD HHMMSS CLIENT).EXT". The time is that version's own last
// write, so a conflict found again (after a session that failed half way) gives the same name
// and no second copy.

#include "platform/local_time.h"

#include <string>
#include <string_view>

namespace quillet::sync {

// The longest file name a local folder holds, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// How many numbered forms are tried when the plain one is taken by another file.
inline constexpr int kMaxConflictNumbers = 20;

// number 1 is the plain form; from 2 on the number follows the client name ("PC-A 2").
// The extension is what follows the last dot (not a leading one, nor one of more than 16
// bytes). Characters that a file name, or a server on another system, cannot hold are replaced
// in the client name; the name part is shortened (at a character boundary) so that the whole
// fits kMaxFileNameBytes.
[[nodiscard]] std::string ConflictCopyName(std::string_view name, const platform::LocalTime& when,
                                           std::string_view clientName, int number = 1);

}  // namespace quillet::sync
