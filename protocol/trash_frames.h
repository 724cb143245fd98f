#pragma once
// The frames of a look into the server's trash ("TrashHistory", feature::kTrashHistory), on the
// framing of a batch (batch_frames.h) once the request is answered. The client asks; the server
// answers each question before it reads the next:
//
//   TrashAsk (versions of a path, or the deleted files below a folder)
//       -> TrashEntry ... TrashListEnd
//   TrashFetch (one stored version)
//       -> FileHead, Data ..., FileEnd, or a Result that says why not
//   BatchEnd -> BatchEnd
//
// Paths are the project's, '/'-separated; stored paths name a file below the project's trash,
// starting with its day folder. Nothing is written anywhere: the look is read-only. Pure
// functions; every length and value is checked.

#include "protocol/batch_frames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::trash {

enum class AskKind : std::uint8_t {
    Versions = 0,  // every version of a file
    Deleted = 1,   // the files below a folder that the project holds no more, each with its newest
    Below = 2,     // every file below a folder that the trash holds, each with its newest
};

struct Ask {
    AskKind kind = AskKind::Versions;
    std::string path;  // Versions: the file; Deleted, Below: the folder, "" for the whole project
};

struct Entry {
    std::string path;    // the file's path in the project
    std::string stored;  // where the version lies in the trash
    std::int64_t size = 0;
    std::int64_t modifiedUnixNanos = 0;
    std::int32_t trashedSecond = -1;  // second of the stored day, -1 when its name does not tell
    std::uint32_t versions = 1;       // Deleted, Below: how many versions the trash holds of the path
    std::string digest;               // MD5 of the bytes, 32 lower-case hex digits
};

struct ListEnd {
    std::uint32_t count = 0;  // entries sent
    bool truncated = false;   // more would have come than a listing carries
};

struct Fetch {
    std::string stored;
    std::int64_t bound = 0;  // the most bytes the client takes
};

// The most entries one listing carries, and the most trash files the server reads for one.
inline constexpr std::uint32_t kMostEntries = 10000;
inline constexpr std::size_t kMostTrashFiles = 200000;

// Writers give an empty vector when a text is out of bounds (a path empty where it may not be,
// longer than batch::kTextMax) or a value out of range: such a body is never sent.
[[nodiscard]] std::vector<std::uint8_t> WriteAsk(const Ask& ask);
[[nodiscard]] std::vector<std::uint8_t> WriteEntry(const Entry& entry);
[[nodiscard]] std::vector<std::uint8_t> WriteListEnd(const ListEnd& end);
[[nodiscard]] std::vector<std::uint8_t> WriteFetch(const Fetch& fetch);

// Readers take the whole body and refuse what a writer would not write: bytes left over, a length
// past the end, an unknown kind, a negative number, a second past the day, a digest that is not
// lower-case hex, a path that is not a plain relative path (IsPlainRelativePath), a stored path
// that does not begin with a day folder.
[[nodiscard]] std::optional<Ask> ReadAsk(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<Entry> ReadEntry(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<ListEnd> ReadListEnd(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<Fetch> ReadFetch(std::span<const std::uint8_t> body);

// Whether stored is a plain relative path below a day folder (YYYY-MM-DD/...).
[[nodiscard]] bool IsStoredPath(const std::string& stored);

}  // namespace quillet::protocol::trash
