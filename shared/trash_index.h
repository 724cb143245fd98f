#pragma once
// TrashIndex: what a trash (trash_folder.h) holds, read back as versions of project paths. A file
// lies at DAY/FOLDERS/NAME, where a name already taken that day carries .HHMMSS or .HHMMSS-N; such
// a suffix is read as one only when the plain name also stands beside it, so that a project file
// that happens to be called "notes.120000" is never taken for a version of "notes". The same holds
// for a folder component (a file that became a folder of its name on the same day). Pure: the
// files come from ReadTrashFiles or a test.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

// One file as it lies in a trash.
struct TrashFile {
    std::string stored;  // below the trash root, '/'-separated, starting with the day folder
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;
};

// One version of a project path.
struct TrashVersion {
    std::string path;    // the file's path in the project, '/'-separated ("docs/plan.txt")
    std::string stored;  // where it lies, as in TrashFile
    std::string day;     // the day it went to the trash, YYYY-MM-DD
    int trashedSecond = -1;  // second of that day, when its name tells (a name taken that day); else -1
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;  // the version's own time
};

// Newest first: the version's own time, then when it was trashed, then where it lies.
[[nodiscard]] bool NewerVersionFirst(const TrashVersion& a, const TrashVersion& b);

struct DeletedFile {
    TrashVersion newest;
    std::size_t versions = 0;  // how many the trash holds of that path
};

class TrashIndex {
public:
    // Files outside a day folder, or whose stored path has an empty, "." or ".." component, are
    // left out.
    explicit TrashIndex(const std::vector<TrashFile>& files);

    // Every version of path, newest first.
    [[nodiscard]] std::vector<TrashVersion> VersionsOf(const std::string& path) const;
    // The paths below folder ("" for the whole project) that stand no more, as exists tells, each
    // with its newest version; ordered by path.
    [[nodiscard]] std::vector<DeletedFile> DeletedBelow(const std::string& folder,
                                                        const std::function<bool(const std::string&)>& exists) const;
    [[nodiscard]] const std::vector<TrashVersion>& All() const { return versions_; }

private:
    std::vector<TrashVersion> versions_;  // ordered by path, then newest first
};

// The files below a trash root, at most `most` of them (a bound on what one listing costs);
// links and other entries that are no plain files are left out.
[[nodiscard]] std::vector<TrashFile> ReadTrashFiles(const std::string& root, std::size_t most);

// Whether path ('/'-separated, no empty, "." or ".." component, no control character or
// backslash) may name a file within a project or a trash.
[[nodiscard]] bool IsPlainRelativePath(const std::string& path);

}  // namespace quillet
