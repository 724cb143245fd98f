#pragma once
// Keeping the losing version of a file that changed on both sides since the last session, on the
// side where it would be replaced, under its conflict copy name (conflict_copy.h). The copy then
// syncs like any new file. Each keeper logs a warning and posts a balloon naming the copy, and
// runs on the sync thread before the winning version's transfer starts.

#include "scan/scan_list.h"
#include "client/sync/sync_context.h"

#include <optional>
#include <string>

namespace quillet::sync {

// A download is about to replace the local file: a copy of it (bytes and last-write time) is
// made beside it. scanned is its local scan entry. The copy's path; nullopt when no copy could be
// made, and the local file must then not be replaced.
[[nodiscard]] std::optional<std::string> KeepLocalVersion(SyncContext& context, const std::string& folder,
                                                          const scan::ListFile& scanned);

// An upload is about to replace the server's file: the server's version is fetched into the
// local folder under the copy's name first (there is no copy command on the server) and sent
// back under that name; a version with the very bytes of the local file is no second version and
// is not kept. serverFile is its server list entry. false when it did not arrive; the upload must
// then not be sent.
[[nodiscard]] bool KeepServerVersion(SyncContext& context, const std::string& folder,
                                     const scan::ListFile& serverFile);

}  // namespace quillet::sync
