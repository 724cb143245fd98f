#pragma once
// What the server's batch put and get share: the connection as a batch link, and the test whether
// a batch may start at all (the client announced the feature, the server offers it, the request
// carries a nonce).

#include "protocol/batch_channel.h"
#include "protocol/request_frames.h"
#include "services/storage/commands.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::storage {

class ConnectionLink : public protocol::batch::BatchLink {
public:
    explicit ConnectionLink(Connection& link) : link_(link) {}
    bool Send(std::span<const std::uint8_t> bytes) override { return link_.Send(bytes); }
    std::size_t ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed) override {
        return link_.ReceiveSome(out, timeoutMs, closed);
    }

private:
    Connection& link_;
};

[[nodiscard]] bool BatchAllowed(const CommandContext& c, const protocol::RequestFrame& f);
[[nodiscard]] protocol::batch::Nonce NonceOf(const protocol::RequestFrame& f);
// Records the nonce of a batch about to start; false (the batch is refused) when the session key
// has opened a batch with it before, or has opened kBatchesPerSession already.
[[nodiscard]] bool NonceIsNew(CommandContext& c, const protocol::batch::Nonce& nonce);
// Enough for a session of many large files, each its own batch; the record of nonces stays small.
inline constexpr std::size_t kBatchesPerSession = 65536;
// The opening of a batch-framed command: refused with the failed status unless a batch may start,
// the feature it needs (0 for none beyond the batches) is in force and its nonce is new; else the
// connection sends each frame as it is written (acknowledgements and results are small: held
// back, each would cost the peer a round trip) and the command is answered OK. The nonce when the
// batch is to run.
[[nodiscard]] std::optional<protocol::batch::Nonce> OpenBatch(CommandContext& c, const protocol::RequestFrame& f,
                                                              std::uint8_t code, std::uint32_t feature);
// 'folder\name' for log lines.
[[nodiscard]] std::string BatchQuoted(const std::string& folder, const std::string& name);

}  // namespace quillet::storage
