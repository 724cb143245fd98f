#include "services/storage/commands.h"

#include "protocol/reply_frames.h"
#include "protocol/sealing.h"

#include <array>

namespace quillet::storage {

bool CommandContext::Status(std::uint8_t code, std::uint16_t pair) const {
    const auto reply = protocol::StatusReply(code, status::FirstByte(pair), status::SecondByte(pair));
    return link.Send(reply);
}

bool CommandContext::Reply(std::uint8_t code, std::span<const std::uint8_t> data) const {
    std::array<std::uint8_t, 260> out{};
    const std::size_t n = protocol::BuildReplyFrame(code, data, out);
    return n != 0 && link.Send(std::span<const std::uint8_t>(out.data(), n));
}

void CommandContext::LoginSucceeded() const {
    server.sources.LoginSucceeded(address);
    // Pushed out already: the link is shut down and the connection ends after this command.
    (void)place.EnterSession();
}

void CommandContext::PauseAfterFailedLogin() const {
    ++session.failedLogins;
    (void)server.stopWait.Pause(server.sources.LoginFailed(address));
}

std::optional<std::vector<std::uint8_t>> CommandContext::Unseal(std::span<const std::uint8_t> sealed) const {
    if (session.stage == Stage::Fresh) return std::nullopt;
    const std::size_t whole = sealed.size() / 16 * 16;
    if (whole == 0) return std::nullopt;
    std::vector<std::uint8_t> scratch(whole + 1);
    std::vector<std::uint8_t> body(whole - 1);
    if (!protocol::UnsealBody(session.cipher, sealed.first(whole), whole - 1, scratch, body))
        return std::nullopt;
    return body;
}

}  // namespace quillet::storage
