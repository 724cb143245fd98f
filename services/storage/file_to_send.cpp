#include "services/storage/file_to_send.h"

#include "platform/file_time.h"
#include "services/storage/project_paths.h"

#include <algorithm>

namespace quillet::storage {

namespace batch = protocol::batch;
using batch::FileResult;

std::optional<FileToSend> OpenFileToSend(const CommandContext& c, const batch::GetFile& get, SendRefusal& refusal) {
    const auto path = FileInProject(c.server.paths.ProjectRoot(c.session.project), get.folder, get.name);
    const auto before = path ? platform::StatusOf(*path) : std::nullopt;
    FileToSend out;
    if (!before || !before->isRegular || !out.file.Open(*path, platform::FileMode::ReadShared)) {
        refusal = {FileResult::NotFound, "file to send not found"};
        return std::nullopt;
    }
    out.path = *path;
    out.before = *before;
    out.size = out.file.Length();
    if (out.size < 0) {
        refusal = {FileResult::Failed, "cannot read the file to send"};
        return std::nullopt;
    }
    if (out.size > get.bound) {
        refusal = {FileResult::TooLarge, "file to send larger than the client takes"};
        return std::nullopt;
    }
    const std::int64_t time = before->modifiedUnixNanos / 100 +
                              platform::kWindowsEpochOffsetSeconds * platform::kFileTimeUnitsPerSecond;
    out.windowsTime = std::max<std::int64_t>(0, time);
    return out;
}

bool SentAsOpened(FileToSend& sent, bool readWhole) {
    sent.file.Close();
    const auto after = platform::StatusOf(sent.path);
    return readWhole && after && after->size == sent.size && after->modifiedUnixNanos == sent.before.modifiedUnixNanos;
}

}  // namespace quillet::storage
