#pragma once
// What the client's batch put and get share: the link over the session socket and the request
// that opens a batch.

#include "protocol/batch_channel.h"

#include <cstdint>
#include <span>

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;

class SocketBatchLink : public batch::BatchLink {
public:
    explicit SocketBatchLink(CSocketClass& socket) : socket_(socket) {}
    bool Send(std::span<const std::uint8_t> bytes) override;
    std::size_t ReceiveSome(std::span<std::uint8_t> out, int timeoutMs, bool& closed) override;

private:
    CSocketClass& socket_;
};

// Draws a nonce this session has not used, sends the opening request (code kBatchPut or kBatchGet) and takes its status
// reply. false unless the server accepted; the connection's cipher then holds the session key.
[[nodiscard]] bool StartBatch(ServerConnection& connection, std::uint8_t code, batch::Nonce& nonce);
// The opening request with the given nonce, as StartBatch sends it after drawing one.
[[nodiscard]] bool RequestBatch(ServerConnection& connection, std::uint8_t code, const batch::Nonce& nonce);

// A batch that broke off: the stream is out of step, so the session ends here.
void AbandonSession(ServerConnection& connection);

}  // namespace quillet::protocol
