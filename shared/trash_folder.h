#pragma once
// The layout both trashes share, the server's (DATA/trash/PROJECT) and the client's
// (BASE/Trash/PROJECT): one folder per day, YYYY-MM-DD, below it the file's path within the
// project; a name already taken that day gets the time of day and, if need be, a number.

#include "platform/local_time.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

[[nodiscard]] std::string TrashDayName(const platform::LocalTime& time);
// path itself when nothing stands there, else path.HHMMSS or path.HHMMSS-N; nullopt when no
// free name is found.
[[nodiscard]] std::optional<std::string> FreeTrashPath(const std::string& path, const platform::LocalTime& time);
// Makes the folders of components below dayFolder and returns the path of the last. A component
// where a file already stands (a file that became a folder of its name on the same day) is made
// under that name with the time of day, as a taken file name is; nullopt when no folder is made.
[[nodiscard]] std::optional<std::string> MakeTrashFolders(const std::string& dayFolder,
                                                          const std::vector<std::string>& components,
                                                          const platform::LocalTime& time);
// Removes the day folders below root that are more than days days older than today; other
// entries are left alone.
void PurgeTrashDays(const std::string& root, const platform::LocalTime& today, int days);

}  // namespace quillet
