// The client's state file as `QuilletClient --status` reads it.

#include "client/sync/client_status_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto content =
        quillet::sync::ParseStatusFile(std::string_view(reinterpret_cast<const char*>(data), size));
    // What reads must read again the same after writing.
    if (content && quillet::sync::ParseStatusFile(quillet::sync::FormatStatusFile(*content)) != content) __builtin_trap();
    return 0;
}
