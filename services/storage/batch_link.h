#pragma once
// What the server's batch put and get share: the connection as a batch link, and the test whether
// a batch may start at all (the client announced the feature, the server offers it, the request
// carries a nonce).

#include "protocol/batch_channel.h"
#include "protocol/request_frames.h"
#include "services/storage/commands.h"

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
// 'folder\name' for log lines.
[[nodiscard]] std::string BatchQuoted(const std::string& folder, const std::string& name);

}  // namespace quillet::storage
