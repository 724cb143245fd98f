#include "client/sync/missing_root.h"

#include "client/sync/core_slots.h"
#include "platform/file_system.h"
#include "protocol/text_format.h"
#include "scan/scan_list.h"
#include "shared/added_slots.h"
#include "shared/message_table.h"

namespace quillet::sync {
namespace {

bool ListHoldsNoFile(const std::string& path) {
    if (!platform::Exists(path)) return true;
    const scan::ListReadResult read = scan::ScanList::Load(path);
    return read.list && read.list->FileCount() == 0;
}

}  // namespace

bool NoScanEverFoundFiles(const SyncListPaths& paths) {
    return ListHoldsNoFile(paths.localScan) && ListHoldsNoFile(paths.previousLocalScan);
}

std::string CreateRootHint(const MessageTable& messages, const std::string& projectName,
                           const std::string& rootFolder) {
    return protocol::FormatText("%s '%s': %s mkdir -p %s",
                                {messages[core_slot::kProject], projectName, messages[added_slot::kCreateRootHint],
                                 ShellQuoted(rootFolder)});
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

}  // namespace quillet::sync
