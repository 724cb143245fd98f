#pragma once
// How --history, --deleted and --restore print what they found, in the user's language.

#include "client/sync/version_history.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quillet {
class MessageTable;
class ProjectRecord;
}  // namespace quillet

namespace quillet::app {

// One numbered line per version, newest (1) first, after a heading.
void PrintVersions(const MessageTable& messages, const ProjectRecord& project, const std::string& path,
                   const std::vector<sync::HistoryEntry>& versions, std::FILE* out);
void PrintDeleted(const MessageTable& messages, const ProjectRecord& project, const std::string& folder,
                  const std::vector<sync::DeletedEntry>& deleted, std::FILE* out);
void PrintServerUnreached(const MessageTable& messages, std::FILE* out);
// stood: a file stood at the target before (it is in the trash now when the restore succeeded).
void PrintRestore(const MessageTable& messages, const ProjectRecord& project, const std::string& path,
                  sync::RestoreResult result, bool stood, std::FILE* out);

}  // namespace quillet::app
