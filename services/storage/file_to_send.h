#pragma once
// A project file that a client asked for, opened to be sent (batch and delta downloads alike):
// found, a plain file, no larger than the client takes; and, once it was read, whether it is still
// the version it was when it was opened, so that a file written to meanwhile is not sent as a
// version it never was.

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/batch_frames.h"
#include "services/storage/commands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::storage {

struct FileToSend {
    std::string path;
    platform::FileStatus before;
    platform::File file;
    std::int64_t size = 0;
    std::int64_t windowsTime = 0;  // its time as a head names it
};

struct SendRefusal {
    protocol::batch::FileResult why = protocol::batch::FileResult::Failed;
    std::string text;  // for the log
};

// Opens the file that get names; refusal is set when it cannot be sent.
[[nodiscard]] std::optional<FileToSend> OpenFileToSend(const CommandContext& c, const protocol::batch::GetFile& get,
                                                       SendRefusal& refusal);
// After it was read (readWhole: its size bytes and no error), closes it and tells whether it is
// still the version that was opened.
[[nodiscard]] bool SentAsOpened(FileToSend& sent, bool readWhole);

}  // namespace quillet::storage
