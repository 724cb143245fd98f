#pragma once
// The client identifier a setup run makes: 32 random bytes, none of them zero, as 64 upper-case
// hexadecimal characters. Made from the OS random source, so that two installations never share
// one by chance of a clock seed.

#include <string>

namespace quillet::setup {

[[nodiscard]] std::string MakeClientIdentifier();

}  // namespace quillet::setup
