// What arrives in a look into the trash: every body reader of its frames, on both ends. A body a
// reader takes must be written back byte for byte by its writer.
#include "protocol/trash_frames.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

namespace trash = quillet::protocol::trash;

template <typename Value>
void RoundTrip(const std::optional<Value>& value, std::span<const std::uint8_t> body,
               std::vector<std::uint8_t> (*write)(const Value&)) {
    if (!value) return;
    const std::vector<std::uint8_t> again = write(*value);
    if (!std::equal(again.begin(), again.end(), body.begin(), body.end())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> body(data, size);
    RoundTrip(trash::ReadAsk(body), body, trash::WriteAsk);
    RoundTrip(trash::ReadEntry(body), body, trash::WriteEntry);
    RoundTrip(trash::ReadListEnd(body), body, trash::WriteListEnd);
    RoundTrip(trash::ReadFetch(body), body, trash::WriteFetch);
    return 0;
}
