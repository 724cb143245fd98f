#pragma once
// Features beyond the plain protocol, announced where a peer that knows only the plain protocol
// never looks, and used only when both ends announced them:
//
// - the client writes a marker and its feature bits into the 13 filler bytes of its
//   "GetSessionKey" request (a plain server ignores filler; a plain client's filler is random and
//   carries no marker but by a 2^-64 chance);
// - a server that saw the marker appends, to the data of its "GetExternalIP" reply, a NUL byte,
//   an answer marker, the bits both ends have, a field for each such bit that carries one and,
//   when the client announced kAuthenticatedAnswer, a tag. That reply's length is free and an
//   address text never holds a NUL, so nothing of the plain reply changes. A server that saw no
//   marker answers exactly as a plain server does.
//
// The fields follow in the order of their bits, lowest first; the server answers only bits the
// client announced, so the client knows the length of every field it is given. A feature bit is
// in force for a session only when it is in the answer; neither side sends a frame that belongs
// to a feature before that. A new bit that carries a field adds its length to AnswerLength and
// its field to the writer and the reader.
//
// The tag is HMAC-MD5 under the session key over a label, the bits the server read from the
// client's filler, and every byte of the reply data before the tag (address included). Only the
// server and the client know that key, and it is new with every session, so an answer cannot be
// altered, made up or replayed from an earlier session on the way; a filler altered on the way
// shows as a tag that fails, since the client checks it against the bits it sent. The filler
// itself cannot carry a tag: it travels before there is a session key. Our client takes only a
// tagged answer; a client of ours from before the tag gets the untagged answer it knows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::protocol {

namespace feature {
// The server keeps an identity and a change counter of its data folder (ServerGeneration) and
// hands them over in its answer.
inline constexpr std::uint32_t kServerGeneration = 1u << 0;
// Both ends speak the batch transfers ("BatchPut", "BatchGet" and their frames, batch_frames.h).
inline constexpr std::uint32_t kBatchTransfer = 1u << 1;
// The client may ask for its server list as a folder delta ("Rescan Server Delta"): the folders
// unchanged since the list it holds come without their files, and it merges them from that list.
inline constexpr std::uint32_t kFolderDeltaList = 1u << 2;
// Both ends scan by the rule that records zero-length files and names beginning with "."
// (scan::ScanRule::EmptyAndDotFiles): the server's total hash and lists follow it, and such files
// travel like any other. A plain peer's lists never hold them.
inline constexpr std::uint32_t kEmptyAndDotFiles = 1u << 3;
// The answer ends in a tag under the session key. Our client announces it whenever it announces
// anything and takes no answer without it.
inline constexpr std::uint32_t kAuthenticatedAnswer = 1u << 4;
// The client may watch a project ("WatchChanges", push_frames.h): the server tells it, on that
// connection, when other PCs have stored or deleted files of the project.
inline constexpr std::uint32_t kChangePush = 1u << 5;
// The client may look into the server's trash of its project ("TrashHistory", trash_frames.h):
// the versions of a file, the deleted files below a folder, and one version's bytes.
inline constexpr std::uint32_t kTrashHistory = 1u << 6;
// Deletions, moves and comparisons of server files in one batch ("BatchChanges", change_frames.h).
inline constexpr std::uint32_t kBatchChanges = 1u << 7;
// A large file that changed travels as the blocks that differ from the receiver's version
// ("DeltaPut", delta_frames.h); needs kBatchTransfer too.
inline constexpr std::uint32_t kDeltaTransfer = 1u << 10;
// The server takes requests that follow one another before their answers have gone, and answers
// them in order (session_start.h): the requests of a session's start that do not wait for each
// other travel together. Its "FileReadyForTX" waits a moment for a list still being packed
// instead of sending the client back to poll.
inline constexpr std::uint32_t kPipelinedStart = 1u << 8;
// A batch download may keep batch::kWideRequestsAhead files asked for ahead instead of
// batch::kRequestsAhead (batch_window.h).
inline constexpr std::uint32_t kWideGetWindow = 1u << 9;
// Bits 11 to 31 are free for further features of the fast path.
inline constexpr std::uint32_t kAllKnown = kServerGeneration | kBatchTransfer | kFolderDeltaList | kEmptyAndDotFiles |
                                           kAuthenticatedAnswer | kChangePush | kTrashHistory | kBatchChanges |
                                           kPipelinedStart | kWideGetWindow | kDeltaTransfer;
}  // namespace feature

inline constexpr std::size_t kSessionKeyFillerLength = 13;
inline constexpr std::size_t kAnswerTagLength = 16;
using SessionKeyBytes = std::array<std::uint8_t, 16>;

// Which data folder a server serves and how far its changes have gone. The identity is drawn from
// the OS random source when the data folder is made; the counter grows by one with every file the
// server stores or deletes, and both are kept in the data folder, so a restored backup brings back
// the counter of its day.
struct ServerGeneration {
    std::array<std::uint8_t, 16> identity{};
    std::uint64_t counter = 0;
    bool operator==(const ServerGeneration&) const = default;
};

// The text form kept in files: 32 lower-case hex digits, one blank, the counter in decimal, a
// line end. The reader accepts exactly that (the line end optional) and nothing else.
[[nodiscard]] std::string GenerationText(const ServerGeneration& generation);
[[nodiscard]] std::optional<ServerGeneration> ParseGenerationText(std::string_view text);

// Client side: the filler of the session-key request. features 0 announces nothing: the filler
// is then random bytes, exactly as a plain client sends.
void WriteFeatureFiller(std::uint32_t features, std::span<std::uint8_t, kSessionKeyFillerLength> filler);
// Server side: the client's bits when the filler carries the marker, else nullopt (a plain
// client, or a client that announces nothing).
[[nodiscard]] std::optional<std::uint32_t> ReadFeatureFiller(std::span<const std::uint8_t> filler);

// What a server tells a client that announced itself.
struct FeatureAnswer {
    std::uint32_t features = 0;                   // the bits both ends have
    std::optional<ServerGeneration> generation;   // present exactly when kServerGeneration is set
};

// Server side: the data of the "GetExternalIP" reply, the address followed by the answer. The
// address is shortened so that the whole stays within one reply frame. announced is what the
// client's filler carried; the answer is tagged under sessionKey when answer.features holds
// kAuthenticatedAnswer (the caller sets it only for a client that announced it).
[[nodiscard]] std::vector<std::uint8_t> WriteExternalIpData(std::string_view address, const FeatureAnswer& answer,
                                                            const SessionKeyBytes& sessionKey,
                                                            std::uint32_t announced);

// The tag of reply data up to the tag, for a client that announced `announced`.
[[nodiscard]] std::array<std::uint8_t, kAnswerTagLength> AnswerTag(const SessionKeyBytes& sessionKey,
                                                                   std::uint32_t announced,
                                                                   std::span<const std::uint8_t> untagged);

struct ExternalIpData {
    std::vector<std::uint8_t> address;    // the address bytes, as a plain reply would carry them
    std::optional<FeatureAnswer> answer;  // nullopt: the server answered as a plain server
    // Something follows the address but it is no answer to take: unreadable, untagged, or its tag
    // fails. answer is then nullopt; the caller warns.
    bool refused = false;
};
// Client side: splits the reply data. announced is what the client sent in its filler and
// sessionKey the key of this session. An answer is taken only whole and with a tag that holds:
// bits the client did not announce, no kAuthenticatedAnswer, a field or the tag cut short, bytes
// left over or a wrong tag make it refused and treated as absent (the address is still the text
// before the NUL).
[[nodiscard]] ExternalIpData ReadExternalIpData(std::span<const std::uint8_t> data, std::uint32_t announced,
                                                const SessionKeyBytes& sessionKey);

}  // namespace quillet::protocol
