#pragma once

#include <cstdint>

namespace quillet::sync {

// What the local scan recorded of a file it found: its list time and its size (-1 when the list
// carries none).
struct ScannedVersion {
    std::uint64_t time = 0;
    std::int64_t size = -1;
};

}  // namespace quillet::sync
