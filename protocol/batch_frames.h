#pragma once
// The frames of a batch transfer, both ways, once "BatchPut" or "BatchGet" has been answered: many
// files on one connection, each as a head (folder, name, time, size, codec), its data frames and an
// end (the digest of the file's bytes), acknowledged over a window instead of block by block.
//
// A frame is an 8-byte header in the clear (0xB7 0x5E, type, 0, the body length big-endian) and
// the body, encrypted under the session key in counter mode: counter block i of frame s is the
// batch's 8-byte nonce, the direction bit and s (4 bytes), and i (4 bytes). The nonce is drawn by
// the client for every batch, so no two frames of a session share a key stream, and a frame that
// is replayed, reordered or dropped decrypts to noise and fails its checks. Pure functions over
// byte spans; every length and value is checked before it is used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {
class CRijndael;
}

namespace quillet::protocol::batch {

inline constexpr std::uint8_t kMagic0 = 0xB7, kMagic1 = 0x5E;
inline constexpr std::size_t kHeaderSize = 8;
// File bytes read for one data frame; a zstd piece of one chunk stays below kBodyMax.
inline constexpr std::size_t kChunkSize = 128 * 1024;
inline constexpr std::size_t kBodyMax = kChunkSize + 4096;
// Folder and name texts are at most this long (UTF-8 bytes).
inline constexpr std::size_t kTextMax = 1024;
inline constexpr std::size_t kNonceSize = 8;
inline constexpr std::size_t kDigestLength = 32;
using Nonce = std::array<std::uint8_t, kNonceSize>;

enum class Type : std::uint8_t {
    FileHead = 1,  // a file follows (put: client to server; get: server to client)
    Data = 2,      // a piece of the current file's coded bytes
    FileEnd = 3,   // the current file is complete: its digest
    FileDrop = 4,  // the current file is abandoned (it changed while being read)
    BatchEnd = 5,  // no more files (and, from the server, no more results)
    GetFile = 6,   // a file the client asks for
    Ack = 8,       // data frames taken so far in this batch
    Result = 9,    // how one file of the batch ended
    // A watch of changes (push_frames.h), on the same framing.
    Changed = 10,     // server to client: other PCs changed the project's files
    StillThere = 11,  // either way: the watch is alive (the server answers each of the client's)
    // A look into the server's trash (trash_frames.h), on the same framing.
    TrashAsk = 20,      // client to server: the versions of a path, or the deleted files below a folder
    TrashEntry = 21,    // server to client: one of them
    TrashListEnd = 22,  // server to client: the listing is complete
    TrashFetch = 23,    // client to server: one stored version's bytes
    // Deletions, moves and comparisons on the server (change_frames.h), answered by Result.
    DeleteFile = 30,
    MoveFile = 31,
    SameFile = 32,
    // A delta transfer (delta_frames.h).
    DeltaBase = 50,     // receiver: the size of the version it holds
    BlockDigests = 51,  // receiver: digests of a run of that version's blocks
    CopyRange = 52,     // sender: a range of the old version, in place of literal bytes
};

enum class Codec : std::uint8_t { Raw = 0, Zstd = 1 };

enum class FileResult : std::uint8_t {
    Stored = 0,          // put: durable under its name; get: sent whole
    DigestMismatch = 1,  // the bytes are not those the digest names: not stored
    NoWriteAccess = 2,
    NoDiscSpace = 3,
    Failed = 4,
    Dropped = 5,    // the sender abandoned it
    NotFound = 6,   // get: the server has no such file
    TooLarge = 7,   // get: larger than the client's bound
    Exists = 8,     // move: the target name is taken; nothing moved (a conflict, never an overwrite)
    Differs = 9,    // move, compare: the file is not the version the client named
};
inline constexpr std::uint8_t kLastFileResult = 9;

// Which way a frame goes: part of the counter block.
enum class Direction : std::uint8_t { ClientToServer = 0, ServerToClient = 1 };

struct FrameHeader {
    Type type = Type::Data;
    std::uint32_t length = 0;
};

// nullopt unless the magic, byte 3, the type and the body length fit together (each type has its
// own bounds; a data frame is never empty).
[[nodiscard]] std::optional<FrameHeader> ParseHeader(std::span<const std::uint8_t> header);
void WriteHeader(const FrameHeader& header, std::span<std::uint8_t, kHeaderSize> out);

struct FileHead {
    std::uint32_t index = 0;  // the file's place in the batch, counted from 0
    std::string folder;
    std::string name;
    std::int64_t time = 0;  // Windows file time
    std::int64_t size = 0;  // bytes of the file
    Codec codec = Codec::Raw;
};
struct GetFile {
    std::uint32_t index = 0;
    std::string folder;
    std::string name;
    std::int64_t bound = 0;  // the most bytes the client takes for this file
};
struct Result {
    std::uint32_t index = 0;
    FileResult result = FileResult::Failed;
};

// Writers give an empty vector when a text is empty or longer than kTextMax, or a number is
// negative: such a body is never sent.
[[nodiscard]] std::vector<std::uint8_t> WriteFileHead(const FileHead& head);
[[nodiscard]] std::vector<std::uint8_t> WriteGetFile(const GetFile& get);
[[nodiscard]] std::array<std::uint8_t, 4> WriteAck(std::uint32_t count);
[[nodiscard]] std::array<std::uint8_t, 5> WriteResult(const Result& result);

// Readers take the whole body; bytes left over, a length past the end, an empty or too long text,
// a negative number, an unknown codec or result make them give nullopt.
[[nodiscard]] std::optional<FileHead> ReadFileHead(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<GetFile> ReadGetFile(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<std::uint32_t> ReadAck(std::span<const std::uint8_t> body);
[[nodiscard]] std::optional<Result> ReadResult(std::span<const std::uint8_t> body);
// The digest text of a FileEnd body: 32 lower-case hex digits.
[[nodiscard]] std::optional<std::string> ReadFileEnd(std::span<const std::uint8_t> body);

// The key stream of one direction of one batch. The cipher must hold the session key and outlive
// the object.
class FrameCipher {
public:
    FrameCipher(const CRijndael& keyed, const Nonce& nonce, Direction direction)
        : cipher_(keyed), nonce_(nonce), direction_(direction) {}
    // XORs the key stream of the next frame over body (encrypting and decrypting alike).
    void Apply(std::span<std::uint8_t> body);

private:
    const CRijndael& cipher_;
    Nonce nonce_;
    Direction direction_;
    std::uint32_t sequence_ = 0;
};

}  // namespace quillet::protocol::batch
