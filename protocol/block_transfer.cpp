#include "protocol/block_transfer.h"

#include "platform/random.h"
#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/shared_values.h"
#include "protocol/socket_class.h"
#include "protocol/text_format.h"
#include "shared/file_neu.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/rijndael.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol {
namespace {

constexpr const char* kReceiveFile = "Receive File";

enum class Attempt { Ok, Failed, Abort };

void Warn(BlockChannel& ch, int slotNumber, const char* pattern, const std::string& extra = {}) {
    if (!ch.warn) return;
    if (extra.empty())
        ch.warn(FormatText(pattern, {ch.messages[slotNumber], kReceiveFile}));
    else
        ch.warn(FormatText(pattern, {ch.messages[slotNumber], kReceiveFile, extra}));
}

// One attempt: the request, then headers until a block, the end or a failure.
Attempt ReceiveAttempt(BlockChannel& ch, bool repeat, std::span<const std::uint8_t>& data) {
    const auto& request = repeat ? frames::kReceiveAgain : frames::kReceiveNext;
    if (!ch.socket.SendAll(request.data(), request.size())) {
        Warn(ch, slot::kUnableToSendCommand, "%s '%s'");
        return Attempt::Failed;
    }
    std::uint8_t* rx = ch.receive.data();
    for (;;) {
        if (ch.socket.ReceiveTimed(rx, 4, ch.headerTimeoutMs) < 4) {
            Warn(ch, slot::kNoAnswerForCommand, "%s '%s'");
            return Attempt::Failed;
        }
        const std::uint8_t code = rx[2];
        const std::size_t n = rx[3];
        const std::size_t more = code == 0x31 ? (n != 0 ? kDownloadBlockSize - 4 : 1) : n + 1;
        if (ch.socket.ReceiveTimed(rx + 4, more, ch.headerTimeoutMs) < more) {
            Warn(ch, slot::kNoAnswerForCommand, "%s '%s'");
            return Attempt::Failed;
        }
        const std::span<const std::uint8_t> frame(rx, 4 + more);
        if (!ReplyCheck(frame, frame.size())) {
            Warn(ch, slot::kAnswerCorrupt, "%s '%s'!");
            return Attempt::Failed;
        }
        if (code == 0x30) {
            if (ch.shutdown.IsSet()) return Attempt::Abort;
            continue;  // still preparing: the next header comes without a new request
        }
        if (code != 0x31) {
            Warn(ch, slot::kAnswerWrongCommand, "%s '%s' (%s)!", HexByte(code));
            return Attempt::Failed;
        }
        if (n == 0) {
            data = {};
            return Attempt::Ok;
        }
        auto header = ParseDownloadBlockHeader(frame);
        if (!header) {
            // Only N = 2 and a plain length of 2 to 64000 make a usable block.
            Warn(ch, slot::kAnswerCorrupt, "%s '%s'!");
            return Attempt::Failed;
        }
        ch.cipher.SetKey(ch.sessionKey.data(), 16, 16);
        std::size_t plainLength = 0;
        std::uint8_t* plain = ch.plain.data();
        ch.cipher.DecryptBuffer(rx + kDownloadChunkOffset, kChunkAreaSize, plain, plainLength);
        const std::size_t count = header->plainLength - 1u;
        const std::uint8_t m = plain[0];
        for (std::size_t i = 1; i <= count; ++i) plain[i] ^= m;
        const std::string digest = ch.md5.HashBytes(plain + 1, count);
        if (digest.size() != kDigestTextLength ||
            std::memcmp(digest.data(), header->digest.data(), kDigestTextLength) != 0)
            return Attempt::Failed;
        data = std::span<const std::uint8_t>(plain + 1, count);
        return Attempt::Ok;
    }
}

}  // namespace

bool ReceiveBlock(BlockChannel& ch, std::span<const std::uint8_t>& data) {
    if (!ch.socket.IsConnected()) return false;
    bool repeat = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Attempt r = ReceiveAttempt(ch, repeat, data);
        if (r == Attempt::Ok) return true;
        if (r == Attempt::Abort) return false;
        repeat = true;
    }
    return false;
}

SendBlockResult SendBlock(BlockChannel& ch, BlockExchanger& exchanger, UploadFileState file,
                          const std::string& zipPath, std::size_t& sentCount) {
    sentCount = 0;
    if (!file.open) {
        if (!file.file.Open(zipPath, CFileNeu::OpenFlags::ReadShared)) return SendBlockResult::Failed;
        file.open = true;
    }
    std::uint8_t* plain = ch.plain.data();
    std::uint8_t* tx = ch.transmit.data();
    const std::size_t n = file.file.Read(plain + 1, kChunkDataMax);
    std::size_t frameLength = 0;
    if (n > 0) {
        const std::string digest = ch.md5.HashBytes(plain + 1, n);
        const std::uint8_t m = platform::RandomByte();
        plain[0] = m;
        for (std::size_t i = 1; i <= n; ++i) plain[i] ^= m;
        ch.cipher.SetKey(ch.sessionKey.data(), 16, 16);
        std::size_t c = 0;
        ch.cipher.EncryptBuffer(plain, n + 1, tx + kUploadChunkOffset, c);
        // What follows the cipher text in the 64000-byte area is random filler.
        platform::FillRandom(tx + kUploadChunkOffset + c, kChunkAreaSize - c);
        UploadBlockHeader header;
        header.cipherLength = static_cast<std::uint16_t>(c);
        header.plainLength = static_cast<std::uint16_t>(n + 1);
        std::memcpy(header.digest.data(), digest.data(),
                    std::min(digest.size(), kDigestTextLength));
        WriteUploadBlockHeader(header, std::span<std::uint8_t>(tx, kUploadBlockSize));
        frameLength = kUploadBlockSize;
        sentCount = n + 1;
    } else {
        std::copy(frames::kUploadEnd.begin(), frames::kUploadEnd.end(), tx);
        frameLength = frames::kUploadEnd.size();
    }
    bool answered = false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        std::size_t received = 0;
        if (!exchanger.Exchange(frameLength, attempt == 3, received)) continue;
        answered = true;
        auto pair = ReplyPair(std::span<const std::uint8_t>(ch.receive.data(), received));
        if (pair && (*pair)[0] == 0x55 && (*pair)[1] == 0x33) {
            exchanger.Stored();
            if (n == 0) {
                file.file.Close();
                file.open = false;
                (void)CFileNeu::DeleteFileAt(zipPath);
                return SendBlockResult::End;
            }
            return SendBlockResult::Block;
        }
        if (pair && (*pair)[0] == 0x00 && (*pair)[1] == 0x00) continue;  // the same bytes again
        exchanger.Refused();
        return SendBlockResult::Failed;
    }
    if (n == 0 && answered && !ch.shutdown.IsSet()) {
        file.file.Close();
        file.open = false;
        (void)CFileNeu::DeleteFileAt(zipPath);
    }
    return SendBlockResult::Failed;
}

}  // namespace quillet::protocol
