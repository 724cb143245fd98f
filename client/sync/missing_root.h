#pragma once
// A project's root folder that is not there. Where no scan ever found a file in it, it is most
// likely a new installation whose folder was never made, and the user is offered to create it;
// where a scan found files, the folder is far more likely a disc or share that is not connected,
// and creating an empty one in its place would only hide that.

#include "client/sync/sync_context.h"

#include <string>

namespace quillet {
class MessageTable;
}

namespace quillet::sync {

// True when neither the scan of the last cycle nor that of the last successful session recorded
// a file: each list is missing or readable and empty. A list that cannot be read counts as not
// empty, so a damaged one never leads to an offer.
[[nodiscard]] bool NoScanEverFoundFiles(const SyncListPaths& paths);

// The line a client without a desktop logs: the project, and a command that creates the folder,
// its path quoted for a POSIX shell.
[[nodiscard]] std::string CreateRootHint(const MessageTable& messages, const std::string& projectName,
                                         const std::string& rootFolder);

// The path as one word of a POSIX shell: in single quotes, a quote inside as '\''.
[[nodiscard]] std::string ShellQuoted(const std::string& text);

}  // namespace quillet::sync
