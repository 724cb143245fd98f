#pragma once
// The messages of the client's control socket: what a `QuilletClient --status`, `--pause` …
// asks the running client, and its answer. Both travel as one frame each:
//
//   request: "QLC1", command (1 byte), argument length (2 bytes, big-endian), argument
//   reply:   "QLC1", result (1 byte), text length (4 bytes, big-endian), text
//
// The argument is a project name (UTF-8, no control characters, at most kMaxControlArgument
// bytes): required for the two confirmations, optional for pause and resume (none: every
// project), absent for status and sync-now. The text is what the requester prints.
// The socket is outside input: every length and value is checked before it is used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet::control {

enum class ControlCommand : std::uint8_t {
    Status = 1,
    SyncNow = 2,
    Pause = 3,
    Resume = 4,
    ConfirmDeletions = 5,
    ConfirmEmpty = 6,
};

enum class ControlResult : std::uint8_t {
    Done = 0,            // for status: every project is in step or on its way
    NotAll = 1,          // for status: a project's last cycle failed or none ran yet
    UnknownProject = 2,  // the argument names no configured project
    Refused = 3,         // the peer is not the client's owner
    BadRequest = 4,      // the request did not read
    Busy = 5,            // the client did not answer in time (shutting down, or stuck)
};

struct ControlRequest {
    ControlCommand command = ControlCommand::Status;
    std::string project;  // empty: none given
    bool operator==(const ControlRequest&) const = default;
};

struct ControlReply {
    ControlResult result = ControlResult::Done;
    std::string text;
    bool operator==(const ControlReply&) const = default;
};

inline constexpr std::size_t kControlMagicSize = 4;
inline constexpr std::size_t kRequestHeaderSize = kControlMagicSize + 1 + 2;
inline constexpr std::size_t kReplyHeaderSize = kControlMagicSize + 1 + 4;
inline constexpr std::size_t kMaxControlArgument = 255;
inline constexpr std::size_t kMaxReplyText = 1 << 20;

// The argument's length from a request's header; nullopt when the header is not one (wrong magic,
// an unknown command, a length past the limit).
[[nodiscard]] std::optional<std::size_t> RequestArgumentLength(std::span<const std::uint8_t> header);
// A whole request frame; nullopt unless every byte is as described above, the argument fits its
// command, and nothing follows it.
[[nodiscard]] std::optional<ControlRequest> ParseRequest(std::span<const std::uint8_t> frame);
// The frame of a request; empty when the request cannot be sent (an argument that would not read).
[[nodiscard]] std::vector<std::uint8_t> EncodeRequest(const ControlRequest& request);

[[nodiscard]] std::optional<std::size_t> ReplyTextLength(std::span<const std::uint8_t> header);
[[nodiscard]] std::optional<ControlReply> ParseReply(std::span<const std::uint8_t> frame);
// A text past kMaxReplyText is cut at a character boundary.
[[nodiscard]] std::vector<std::uint8_t> EncodeReply(const ControlReply& reply);

// Whether a project name may travel as an argument.
[[nodiscard]] bool ValidProjectArgument(const std::string& name);

}  // namespace quillet::control
