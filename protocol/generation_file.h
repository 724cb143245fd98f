#pragma once
// A ServerGeneration kept in a small file of its own, in the text form of peer_features.h. The
// server keeps its data folder's there; the client the last one it synced with, per project.

#include "protocol/peer_features.h"

#include <optional>
#include <string>

namespace quillet::protocol {

enum class GenerationRead { Read, Missing, Unreadable };

struct GenerationFile {
    GenerationRead read = GenerationRead::Missing;
    ServerGeneration generation;  // valid when read is Read
};

[[nodiscard]] GenerationFile ReadGenerationFile(const std::string& path);
// Writes beside path and renames over it, so a reader sees the old or the new value, never a
// part. Not synced: a value lost in a crash reads as older, which only makes a client re-check.
[[nodiscard]] bool WriteGenerationFile(const std::string& path, const ServerGeneration& generation);
// A fresh identity from the OS random source, counter 0.
[[nodiscard]] ServerGeneration NewGeneration();

}  // namespace quillet::protocol
