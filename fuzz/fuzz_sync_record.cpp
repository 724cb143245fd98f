// The client's per-file sync record as it reads it back from its Config folder; what follows a
// NUL byte in the input stands for the pending uploads beside it.

#include "client/sync/sync_record.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(all.find('\0'), all.size());
    const auto record = quillet::sync::SyncRecord::Parse(all.substr(0, split), all.substr(std::min(split + 1, all.size())));
    // What reads must read again the same after writing.
    if (record) {
        const auto again = quillet::sync::SyncRecord::Parse(record->Text(), {});
        if (!again || again->Text() != record->Text()) __builtin_trap();
    }
    return 0;
}
