#pragma once
// The client identifier a setup run makes: 32 random bytes, none of them zero, as 64 upper-case
// hexadecimal characters. Made from the OS random source, so that two installations never share
// one by chance of a clock seed.

#include <string>

namespace quillet::setup {

[[nodiscard]] std::string MakeClientIdentifier();

// The client's name for people, which its conflict copies carry: the host name, or the client's
// own default when the system gives none.
[[nodiscard]] std::string ClientNameOfThisMachine();

}  // namespace quillet::setup
