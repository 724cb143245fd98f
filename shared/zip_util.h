#pragma once
// CZipUtil: one file into a ZIP archive (Deflate, level 6) or one entry out of it. Holds no open
// archive between calls; every failure is a false result.

#include <string>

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
    // entry it does not hold, or an archive that is not one; a partial target is removed.
    bool ExtractFile(const std::string& archivePath, const std::string& entryName,
                     const std::string& targetPath);

private:
    std::string archive_;
};

}  // namespace quillet
