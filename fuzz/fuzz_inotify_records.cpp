// The change watch's records as one read delivers them: no length may lead outside the bytes.

#include "platform/posix/inotify_events.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t names = 0;
    for (const auto& record : quillet::platform::ParseInotifyRecords(data, size)) names += record.name.size();
    return names > size ? 1 : 0;
}
