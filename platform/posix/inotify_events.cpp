#include "platform/posix/inotify_events.h"

#include <cstring>
#include <sys/inotify.h>

namespace quillet::platform {

std::vector<InotifyRecord> ParseInotifyRecords(const unsigned char* bytes, std::size_t size) {
    std::vector<InotifyRecord> records;
    std::size_t at = 0;
    while (size - at >= sizeof(inotify_event)) {
        inotify_event head;
        std::memcpy(&head, bytes + at, sizeof head);
        const std::size_t nameBytes = head.len;
        if (nameBytes > size - at - sizeof head) break;
        const char* name = reinterpret_cast<const char*>(bytes + at + sizeof head);
        InotifyRecord record;
        record.watch = head.wd;
        record.mask = head.mask;
        record.name = std::string_view(name, strnlen(name, nameBytes));
        records.push_back(record);
        at += sizeof head + nameBytes;
    }
    return records;
}

}  // namespace quillet::platform
