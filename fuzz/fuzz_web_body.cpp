// Body extraction of web-service replies: any reply gives a body that is a part of it, trimmed,
// without reading outside the text.
#include "protocol/web_body.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string body = quillet::protocol::BodyText(raw);
    if (body.size() > raw.size()) __builtin_trap();
    if (!body.empty() && raw.find(body) == std::string::npos) __builtin_trap();
    const std::string again = quillet::protocol::TrimBody(body);
    if (!body.empty() && (body.front() == ' ' || body.back() == ' ')) __builtin_trap();
    (void)again;
    return 0;
}
