#pragma once
// A new ZIP archive of one Deflate entry, written straight from a file: the archive a transfer of
// the plain protocol carries. Data that does not shrink (judged from its first piece) goes into
// Deflate's stored blocks: still a Deflate entry that every ZIP reader takes, at the speed of a
// copy, where zlib packs random bytes at about 40 MB/s even at level 1.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// The Deflate level of every archive we write: several times faster than 6 for a few per cent
// more bytes, and any inflater reads it.
inline constexpr int kDeflateLevel = 1;

// Who may read a new archive: Private (this user only) for one that holds secrets, from the
// moment it is created.
enum class ArchiveAccess { Shared, Private };

// Creates archivePath (which must not exist) holding filePath's bytes as entryName. false when
// the file cannot be read, the archive cannot be created, the file reaches 4 GiB (the archive
// would need ZIP64), or the name is empty or longer than a ZIP name can be; no archive is left.
[[nodiscard]] bool WriteSingleEntryZip(const std::string& archivePath, const std::string& entryName,
                                       const std::string& filePath, ArchiveAccess access = ArchiveAccess::Shared);
// The same archive in memory: archive gets exactly the bytes WriteSingleEntryZip would write for
// a file holding data, so a small file packed without a temporary file travels unchanged. false
// (and archive empty) for an empty or too long name or data of 4 GiB or more.
[[nodiscard]] bool PackSingleEntry(const std::string& entryName, std::span<const std::uint8_t> data,
                                   std::vector<std::uint8_t>& archive);

}  // namespace quillet
