#pragma once
// The frames of a batch of changes ("BatchChanges", feature::kBatchChanges): once the request is
// answered the client sends, pipelined, DeleteFile, MoveFile and SameFile frames and a BatchEnd;
// the server answers each with a Result of its index, in order, and ends with a BatchEnd. The
// framing and key streams are those of a batch (batch_frames.h). Pure functions over byte spans;
// every length and value is checked before it is used.
//
// - DeleteFile: the file goes to the server's trash, as a single deletion puts it there.
// - MoveFile: the file takes another name within the project, when it is still the version the
//   digest names and the target name is free; nothing is lost, so nothing goes to the trash.
// - SameFile: whether the file is the version the digest names (Stored) or not (Differs); a client
//   asks before it carries out another PC's move as a local rename.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::changes {

inline constexpr std::size_t kDigestLength = 32;  // lower-case hex MD5 of the file's bytes
// The largest body: an index, four texts of at most batch::kTextMax bytes and a digest.
inline constexpr std::size_t kChangeBodyMax = 4 + 4 * (2 + 1024) + kDigestLength;

struct DeleteFile {
    std::uint32_t index = 0;
    std::string folder;
    std::string name;
    bool operator==(const DeleteFile&) const = default;
};
struct MoveFile {
    std::uint32_t index = 0;
    std::string folder;
    std::string name;
    std::string toFolder;
    std::string toName;
    std::string digest;  // of the file as the client knows it
    bool operator==(const MoveFile&) const = default;
};
struct SameFile {
    std::uint32_t index = 0;
    std::string folder;
    std::string name;
    std::string digest;
    bool operator==(const SameFile&) const = default;
};

// Empty when a text is empty or longer than batch::kTextMax, or a digest is not 32 lower-case hex
// digits: such a body is never sent.
[[nodiscard]] std::vector<std::uint8_t> WriteDeleteFile(const DeleteFile& d);
[[nodiscard]] std::vector<std::uint8_t> WriteMoveFile(const MoveFile& m);
[[nodiscard]] std::vector<std::uint8_t> WriteSameFile(const SameFile& s);

// nullopt for bytes left over, a length past the end, an empty or too long text, or a digest that
// is not 32 lower-case hex digits.
[[nodiscard]] std::optional<DeleteFile> ReadDeleteFile(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<MoveFile> ReadMoveFile(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<SameFile> ReadSameFile(std::span<const std::uint8_t> body);

[[nodiscard]] bool IsDigestText(const std::string& text);

}  // namespace quillet::protocol::changes
