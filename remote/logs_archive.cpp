#include "remote/logs_archive.h"

#include "platform/file_system.h"

namespace quillet::remote {

bool MoveLogsArchive(const std::string& from, const std::string& to) {
    if (from == to) return true;
    return platform::RenameReplace(from, to) ||
           (platform::CopyFile(from, to, platform::IfTargetExists::Replace) && platform::RemoveFile(from));
}

}  // namespace quillet::remote
