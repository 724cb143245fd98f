#include "protocol/block_transfer.h"

#include "protocol/data_block.h"
#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/shared_values.h"
#include "protocol/socket_class.h"
#include "protocol/text_format.h"
#include "protocol/wire_codes.h"
#include "shared/file_neu.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace quillet::protocol {
namespace {

constexpr const char* kReceiveFile = "Receive File";

enum class Attempt { Ok, Failed, Abort };

void CloseAndDelete(UploadFileState& file, const std::string& zipPath) {
    file.file.Close();
    file.open = false;
    (void)CFileNeu::DeleteFileAt(zipPath);
}

void Warn(BlockChannel& ch, int slotNumber, const char* pattern, const std::string& extra = {}) {
    if (!ch.warn) return;
    if (extra.empty())
        ch.warn(FormatText(pattern, {ch.messages[slotNumber], kReceiveFile}));
    else
        ch.warn(FormatText(pattern, {ch.messages[slotNumber], kReceiveFile, extra}));
}

// Bytes a frame takes in all, from its 4 header bytes: a data block, the end frame, or a reply
// of N data bytes.
std::size_t FrameLength(const std::uint8_t* header) {
    const std::size_t n = header[3];
    if (header[2] == command::kReceiveFile) return n != 0 ? kDownloadBlockSize : 5;
    return n + 5;
}

// What a failed attempt left on the line.
struct Leftover {
    std::size_t got = 0;    // bytes of the current frame that arrived
    bool whole = true;      // that frame arrived whole and passed the reply check
};

// After a failed attempt the answer may still be on its way: a block that came short goes on
// arriving after the time-out, and asking again at once would take its remainder for the head of
// the repeat. So the rest of the frame is awaited and thrown away first; when its length is not
// known, every byte is thrown away until the line has been quiet for one block time-out.
void ThrowAwayLateRest(BlockChannel& ch, Leftover left) {
    if (left.whole) return;
    std::uint8_t* rx = ch.receive.data();
    std::size_t got = left.got;
    if (got > 0 && got < 4) got += ch.socket.ReceiveTimed(rx + got, 4 - got, ch.headerTimeoutMs);
    if (got >= 4 && rx[0] == kReplyMagic0 && rx[1] == kReplyMagic1) {
        const std::size_t total = FrameLength(rx);
        if (got < total) got += ch.socket.ReceiveTimed(rx + got, total - got, ch.headerTimeoutMs);
        if (got >= total && ReplyCheck(std::span<const std::uint8_t>(rx, total), total)) return;
    }
    // A peer that never falls quiet is not waited for without end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ch.busyLimitMs);
    while (!ch.shutdown.IsSet() && std::chrono::steady_clock::now() < deadline &&
           ch.socket.ReceiveTimed(rx, 1, ch.headerTimeoutMs) == 1 && !ch.socket.PeerHasClosed())
        (void)ch.socket.ReceiveTimed(rx, ch.receive.size(), 0);
}

// The answer to one request: headers until a block, the end or a failure.
Attempt ReadAnswer(BlockChannel& ch, std::span<const std::uint8_t>& data, Leftover& left) {
    std::uint8_t* rx = ch.receive.data();
    const auto busyDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ch.busyLimitMs);
    for (;;) {
        left = Leftover{ch.socket.ReceiveTimed(rx, 4, ch.headerTimeoutMs), false};
        if (left.got < 4) {
            Warn(ch, slot::kNoAnswerForCommand, "%s '%s'");
            return Attempt::Failed;
        }
        const std::uint8_t code = rx[2];
        const std::size_t n = rx[3];
        const std::size_t more = FrameLength(rx) - 4;
        left.got += ch.socket.ReceiveTimed(rx + 4, more, ch.headerTimeoutMs);
        if (left.got < 4 + more) {
            Warn(ch, slot::kNoAnswerForCommand, "%s '%s'");
            return Attempt::Failed;
        }
        const std::span<const std::uint8_t> frame(rx, 4 + more);
        if (!ReplyCheck(frame, frame.size())) {
            Warn(ch, slot::kAnswerCorrupt, "%s '%s'!");
            return Attempt::Failed;
        }
        left.whole = true;
        if (code == command::kFileReadyForTx) {
            if (ch.shutdown.IsSet()) return Attempt::Abort;
            if (std::chrono::steady_clock::now() >= busyDeadline) {
                Warn(ch, slot::kNoAnswerForCommand, "%s '%s'");
                return Attempt::Abort;  // a server that only ever prepares is not asked again
            }
            continue;  // still preparing: the next header comes without a new request
        }
        if (code != command::kReceiveFile) {
            Warn(ch, slot::kAnswerWrongCommand, "%s '%s' (%s)!", HexByte(code));
            return Attempt::Failed;
        }
        if (n == 0) {
            data = {};
            return Attempt::Ok;
        }
        ch.cipher.SetKey(ch.sessionKey.data(), 16, 16);
        const OpenedBlock opened = OpenDownloadBlock(ch.cipher, ch.md5, frame, ch.plain);
        if (opened.status == BlockStatus::Malformed) {
            // Only N = 2 and a plain length of 2 to 64000 make a usable block.
            Warn(ch, slot::kAnswerCorrupt, "%s '%s'!");
            return Attempt::Failed;
        }
        if (opened.status == BlockStatus::DigestMismatch) return Attempt::Failed;  // asked again
        data = opened.data;
        return Attempt::Ok;
    }
}

// One attempt: the request, then its answer.
Attempt ReceiveAttempt(BlockChannel& ch, bool repeat, std::span<const std::uint8_t>& data,
                       Leftover& left) {
    // Stale input, as before every request: one read that does not wait.
    (void)ch.socket.ReceiveTimed(ch.receive.data(), ch.receive.size(), 0);
    const auto& request = repeat ? frames::kReceiveAgain : frames::kReceiveNext;
    if (!ch.socket.SendAll(request.data(), request.size())) {
        Warn(ch, slot::kUnableToSendCommand, "%s '%s'");
        return Attempt::Failed;
    }
    return ReadAnswer(ch, data, left);
}

}  // namespace

BlocksAhead::BlocksAhead(BlockChannel& channel) : ch_(channel) {
    // Stale input, as before every request: one read that does not wait.
    (void)ch_.socket.ReceiveTimed(ch_.receive.data(), ch_.receive.size(), 0);
}

bool BlocksAhead::Next(std::span<const std::uint8_t>& data) {
    if (broken_ || ended_ || !ch_.socket.IsConnected()) return false;
    // The requests go out together, topped up to the window once half of it has been answered: a
    // file of a few blocks then costs one round trip, its end included. Those past the end of the
    // file are answered with the end (Finish takes them).
    std::array<std::uint8_t, kBlocksAhead * frames::kReceiveNext.size()> requests{};
    std::size_t count = 0;
    for (; inFlight_ <= kBlocksAhead / 2 && inFlight_ + count < kBlocksAhead; ++count)
        std::copy(frames::kReceiveNext.begin(), frames::kReceiveNext.end(),
                  requests.begin() + static_cast<std::ptrdiff_t>(count * frames::kReceiveNext.size()));
    if (count > 0 && !ch_.socket.SendAll(requests.data(), count * frames::kReceiveNext.size())) {
        Warn(ch_, slot::kUnableToSendCommand, "%s '%s'");
        broken_ = true;
        return false;
    }
    inFlight_ += count;
    Leftover left;
    const Attempt r = ReadAnswer(ch_, data, left);
    --inFlight_;
    // A damaged block cannot be asked for again: the server has sent the next ones since.
    if (r != Attempt::Ok) {
        broken_ = true;
        return false;
    }
    ended_ = data.empty();
    return true;
}

bool BlocksAhead::Finish() {
    // Every request past the end is answered with the end once more.
    while (!broken_ && inFlight_ > 0) {
        std::span<const std::uint8_t> data;
        Leftover left;
        broken_ = ReadAnswer(ch_, data, left) != Attempt::Ok || !data.empty();
        --inFlight_;
    }
    return !broken_ && inFlight_ == 0;
}

bool ReceiveBlock(BlockChannel& ch, std::span<const std::uint8_t>& data) {
    if (!ch.socket.IsConnected()) return false;
    bool repeat = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Leftover left;
        Attempt r = ReceiveAttempt(ch, repeat, data, left);
        if (r == Attempt::Ok) return true;
        if (r == Attempt::Abort) return false;
        ThrowAwayLateRest(ch, left);
        repeat = true;
    }
    return false;
}

namespace {

// Seals the n bytes of file data in ch.plain (n = 0: the end frame) and exchanges the frame, up
// to 3 attempts; "send again" resends the identical bytes. ended runs once the end frame has been
// answered (accepted or refused) and not when every attempt went unanswered.
template <typename Ended>
SendBlockResult ExchangeBlock(BlockChannel& ch, BlockExchanger& exchanger, std::size_t n, std::size_t& sentCount,
                              Ended ended) {
    std::uint8_t* tx = ch.transmit.data();
    std::size_t frameLength = 0;
    if (n > 0) {
        ch.cipher.SetKey(ch.sessionKey.data(), 16, 16);
        sentCount = SealUploadBlock(ch.cipher, ch.md5, ch.filler, ch.plain, n,
                                    std::span<std::uint8_t>(tx, kUploadBlockSize));
        if (sentCount == 0) return SendBlockResult::Failed;
        frameLength = kUploadBlockSize;
    } else {
        std::copy(frames::kUploadEnd.begin(), frames::kUploadEnd.end(), tx);
        frameLength = frames::kUploadEnd.size();
    }
    bool answered = false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        std::size_t received = 0;
        if (!exchanger.Exchange(frameLength, attempt == 3 ? FailureReport::Log : FailureReport::Silent, received)) continue;
        answered = true;
        auto pair = ReplyPair(std::span<const std::uint8_t>(ch.receive.data(), received));
        if (pair && *pair == status::Bytes(status::kOk)) {
            exchanger.Stored();
            if (n == 0) {
                ended();
                return SendBlockResult::End;
            }
            return SendBlockResult::Block;
        }
        if (pair && *pair == status::Bytes(status::kSendAgain)) continue;  // the same bytes again
        exchanger.Refused();
        if (n == 0) ended();
        return SendBlockResult::Failed;
    }
    if (n == 0 && answered && !ch.shutdown.IsSet()) ended();
    return SendBlockResult::Failed;
}

}  // namespace

SendBlockResult SendBlock(BlockChannel& ch, BlockExchanger& exchanger, UploadFileState file,
                          const std::string& zipPath, std::size_t& sentCount) {
    sentCount = 0;
    if (!file.open) {
        if (!file.file.Open(zipPath, CFileNeu::OpenFlags::ReadShared)) return SendBlockResult::Failed;
        file.open = true;
        file.position = 0;
    }
    const std::size_t n = file.file.Read(ch.plain.data() + 1, kChunkDataMax);
    // Read gives 0 for an error too: only a file read to its end may be announced as done, or the
    // server would store a truncated file as complete.
    if (n == 0 && file.position != file.file.GetLength()) return SendBlockResult::Failed;
    const SendBlockResult r = ExchangeBlock(ch, exchanger, n, sentCount, [&] { CloseAndDelete(file, zipPath); });
    if (n > 0 && sentCount > 0) file.position += static_cast<std::int64_t>(n);
    return r;
}

SendBlockResult SendBlock(BlockChannel& ch, BlockExchanger& exchanger, std::span<const std::uint8_t> archive,
                          std::int64_t& position, std::size_t& sentCount) {
    sentCount = 0;
    if (position < 0 || static_cast<std::uint64_t>(position) > archive.size()) return SendBlockResult::Failed;
    const auto at = static_cast<std::size_t>(position);
    const std::size_t n = std::min(archive.size() - at, kChunkDataMax);
    std::copy_n(archive.begin() + static_cast<std::ptrdiff_t>(at), n, ch.plain.begin() + 1);
    const SendBlockResult r = ExchangeBlock(ch, exchanger, n, sentCount, [] {});
    if (n > 0 && sentCount > 0) position += static_cast<std::int64_t>(n);
    return r;
}

}  // namespace quillet::protocol
