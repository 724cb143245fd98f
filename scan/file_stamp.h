#pragma once
// What the client's file system says of a file beyond the list's whole-second time: the facts by
// which an edit is told apart from the version the client last synced, even when it falls into
// the same second or carries an older time. Held in memory for local scans; never written into a
// list, whose layout is shared with the server.

#include <cstdint>

namespace quillet::scan {

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNanos = 0;  // last write, Unix nanoseconds
    std::int64_t changedNanos = 0;   // ctime, Unix nanoseconds
    std::uint64_t fileId = 0;        // inode number
    bool operator==(const FileStamp&) const = default;
};

}  // namespace quillet::scan
