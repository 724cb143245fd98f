#pragma once
// The data-block halves of a file transfer, shared by the client and the server-remote program:
// receiving one download block ("Receive File", 0x31) and sending one upload block (0x33).

#include "protocol/failure_report.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillet {
class CFileNeu;
class CMD5;
class CRijndael;
class FillerStream;
class MessageTable;
}  // namespace quillet

namespace quillet::platform {
class StopSignal;
}  // namespace quillet::platform

namespace quillet::protocol {

class CSocketClass;
using ShutdownSignal = platform::StopSignal;

// Borrowed parts of a connection that block transfers use.
struct BlockChannel {
    CSocketClass& socket;
    CRijndael& cipher;
    CMD5& md5;
    FillerStream& filler;
    const std::array<std::uint8_t, 16>& sessionKey;
    std::vector<std::uint8_t>& transmit;  // 64100 bytes
    std::vector<std::uint8_t>& receive;   // 64100 bytes
    std::vector<std::uint8_t>& plain;     // 64100 bytes: decrypted or plain chunk
    ShutdownSignal& shutdown;
    const MessageTable& messages;
    int headerTimeoutMs;
    int busyLimitMs;  // how long one exchange takes "still preparing" frames or late bytes
    // Warnings of a failed block attempt; empty: nothing is logged.
    std::function<void(const std::string&)> warn;
};

// One "Receive File" exchange with up to 3 attempts (a digest mismatch asks for the block again
// with 0xCC). Before asking again, whatever is left of a failed answer is awaited and thrown away,
// so a late remainder is never read as the repeated block. On success data is the block's file bytes inside channel.plain; empty data means
// the end of the file.
[[nodiscard]] bool ReceiveBlock(BlockChannel& channel, std::span<const std::uint8_t>& data);

// The blocks of one download asked for ahead, for a server that takes requests before their
// answers (feature::kPipelinedStart): kBlocksAhead "Receive File" requests are on the way at a
// time instead of one per round trip. A block that fails (damaged, late, refused) is not asked for
// again, since the server has sent the following ones already: the transfer fails and the
// connection is out of step.
class BlocksAhead {
public:
    static constexpr std::size_t kBlocksAhead = 16;

    explicit BlocksAhead(BlockChannel& channel);
    // The next block as ReceiveBlock gives it; empty data is the end of the file.
    [[nodiscard]] bool Next(std::span<const std::uint8_t>& data);
    // Takes the answers still on the way (the ends of requests past the end of the file); false
    // when they did not come as such, and the connection cannot be used any more.
    [[nodiscard]] bool Finish();

private:
    BlockChannel& ch_;
    std::size_t inFlight_ = 0;
    bool ended_ = false;
    bool broken_ = false;
};

// How a program exchanges an upload block and what it does with a refusal.
class BlockExchanger {
public:
    virtual ~BlockExchanger() = default;
    // Sends sendCount bytes of the transmit buffer and awaits the 7-byte reply (code 0x33); only
    // the last attempt reports its failure.
    virtual bool Exchange(std::size_t sendCount, FailureReport report, std::size_t& received) = 0;
    virtual void Stored() {}
    virtual void Refused() {}
};

struct UploadFileState {
    CFileNeu& file;
    bool& open;
    std::int64_t& position;  // bytes read so far; the end frame goes only when it is the length
};

enum class SendBlockResult { Block, End, Failed };

// Sends the next block of zipPath (opened on the first call) or, at its end, the end-of-file
// frame; up to 3 attempts, "send again" (00 00) resends the identical bytes. After the end frame
// has been answered the file is closed and zipPath deleted. A read error fails without sending
// the end frame. sentCount is L or 0.
[[nodiscard]] SendBlockResult SendBlock(BlockChannel& channel, BlockExchanger& exchanger,
                                        UploadFileState file, const std::string& zipPath,
                                        std::size_t& sentCount);
// The same for an archive held in memory; position is the count of its bytes sent so far (it
// advances as each block is sealed, as a file's read position does).
[[nodiscard]] SendBlockResult SendBlock(BlockChannel& channel, BlockExchanger& exchanger,
                                        std::span<const std::uint8_t> archive, std::int64_t& position,
                                        std::size_t& sentCount);

}  // namespace quillet::protocol
