#pragma once
// The digest of one block of a delta transfer: 128 bits, several times faster than MD5. It needs
// no strength against forgery: two blocks taken as equal that are not would only make the
// rebuilt file fail its whole-file MD5, and the file then travels whole.

#include "protocol/delta_frames.h"

#include <span>

namespace quillet::protocol::batch {

[[nodiscard]] BlockDigest DigestBlock(std::span<const std::uint8_t> block);

}  // namespace quillet::protocol::batch
