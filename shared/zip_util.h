#pragma once
// CZipUtil: one file into a ZIP archive (Deflate, level 1, or stored blocks for what does not
// shrink) or one entry out of it. Holds no open
// archive between calls; every failure is a false result. Small files can also be packed and
// unpacked wholly in memory, which spares the temporary files around a transfer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet {

class CZipUtil {
public:
    // false for an empty path, which leaves no archive set. Paths of any length.
    bool SetArchive(const std::string& path);
    [[nodiscard]] const std::string& Archive() const { return archive_; }
    // Adds filePath under entryName, creating the archive when it does not exist (an entry of the
    // same name is replaced). false when the file is missing, no archive is set or libzip fails.
    bool AddFile(const std::string& entryName, const std::string& filePath);
    // Deletes targetPath, then writes the entry's content there. false for a missing archive, an
    // entry it does not hold, an archive that is not one, or an entry that records or unpacks to
    // more than maxSize bytes (no byte past maxSize is written); a partial target is removed.
    bool ExtractFile(const std::string& archivePath, const std::string& entryName,
                     const std::string& targetPath, std::uint64_t maxSize = UINT64_MAX);

    // archive becomes a new archive holding data as its one entry entryName, as AddFile would
    // write it (Deflate). false (and archive empty) for an empty name or a libzip failure.
    static bool PackBytes(const std::string& entryName, std::span<const std::uint8_t> data,
                          std::vector<std::uint8_t>& archive);
    // The content of the entry entryName of an archive held in memory. false for bytes that are no
    // archive, an entry it does not hold, an entry whose recorded size is above maxSize (nothing is
    // allocated for it) and damaged data (a checksum mismatch included).
    static bool ExtractBytes(std::span<const std::uint8_t> archive, const std::string& entryName,
                             std::size_t maxSize, std::vector<std::uint8_t>& content);

private:
    std::string archive_;
};

}  // namespace quillet
