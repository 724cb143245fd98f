#pragma once
// The records that an inotify descriptor delivers, cut out of one read's bytes. Every length is
// checked against the bytes that are there: a record that does not fit ends the list.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet::platform {

struct InotifyRecord {
    int watch = -1;
    std::uint32_t mask = 0;
    std::string_view name;  // into the buffer; without the NUL padding; may be empty
};

[[nodiscard]] std::vector<InotifyRecord> ParseInotifyRecords(const unsigned char* bytes, std::size_t size);

}  // namespace quillet::platform
