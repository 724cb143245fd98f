#pragma once
// The body of "AnnounceTransmitFile" (0x35): a file the client has put on the web exchange, with
// the key its package is encrypted under. Builder for the client, reader for the server.

#include "protocol/request_bodies.h"
#include "protocol/request_readers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet::protocol {

struct AnnounceRequest {
    FileRequest file;
    std::string digest;       // HashFile of the whole local file
    std::string packageName;  // U + ".zip"
    std::int64_t time = 0;    // Windows file time
    std::int64_t size = 0;
    std::array<std::uint8_t, 16> fileKey{};
};

// Counts of folder, name, digest, T, count of the package name, time, size, key, then the text
// folder + name + package name + digest. nullopt when a length does not fit its byte.
[[nodiscard]] std::optional<Body> AnnounceTransmitBody(const AnnounceRequest& request);
// nullopt when any length runs past the body, the digest is not 32 lower-case hexadecimal
// characters or the size is negative.
[[nodiscard]] std::optional<AnnounceRequest> ReadAnnounceTransmitBody(
    std::span<const std::uint8_t> body);

}  // namespace quillet::protocol
