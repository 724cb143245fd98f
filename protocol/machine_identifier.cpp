#include "protocol/machine_identifier.h"

#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/sealing.h"
#include "protocol/socket_class.h"
#include "protocol/server_connection.h"
#include "protocol/timing.h"
#include "protocol/wire_codes.h"
#include "shared/rijndael.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"
#include "shared/utf.h"

#include <algorithm>
#include <cstring>

namespace quillet::protocol {

std::string RelayKeyText(const SiteSettings& site) {
    return BuildKeyText(site.relayKeyPrefix + site.relayKeyMiddle + site.relayKeySuffix);
}

std::optional<std::vector<std::uint8_t>> MachineIdentifierBody(const std::string& identifier) {
    const std::u16string units = Utf8ToUtf16(identifier);
    std::vector<std::uint8_t> body = {kMachineIdentifierMarker[0], kMachineIdentifierMarker[1],
                                      static_cast<std::uint8_t>(units.size() & 0xFF)};
    for (char16_t u : units) body.push_back(static_cast<std::uint8_t>(u & 0xFF));
    if (SealedLength(body.size(), TrailingZero::None) > kShortDataMax) return std::nullopt;
    return body;
}

namespace {

std::vector<std::uint8_t> SealedIdentifierFrame(std::uint8_t code, const std::vector<std::uint8_t>& body,
                                                const CRijndael& relayCipher) {
    if (SealedLength(body.size(), TrailingZero::None) > kShortDataMax) return {};
    std::vector<std::uint8_t> scratch(body.size() + 2);
    std::vector<std::uint8_t> sealed(SealedLength(body.size(), TrailingZero::None));
    const std::size_t n = SealBody(relayCipher, body, TrailingZero::None, scratch, sealed);
    std::fill(scratch.begin(), scratch.end(), 0);
    if (n == 0) return {};
    std::vector<std::uint8_t> frame(n + 5);
    if (BuildShortFrame(code, std::span<const std::uint8_t>(sealed.data(), n), frame) == 0) return {};
    return frame;
}

}  // namespace

std::vector<std::uint8_t> RelayRegistrationFrame(const std::string& identifier, const std::string& secret,
                                                 const CRijndael& relayCipher) {
    auto body = MachineIdentifierBody(identifier);
    if (!body || secret.empty() || secret.size() > kRegistrationSecretMax) return {};
    body->push_back(kRegistrationSecretMark0);
    body->push_back(kRegistrationSecretMark1);
    body->push_back(static_cast<std::uint8_t>(secret.size()));
    body->insert(body->end(), secret.begin(), secret.end());
    auto frame = SealedIdentifierFrame(command::kRelayRegister, *body, relayCipher);
    std::fill(body->begin(), body->end(), 0);
    return frame;
}

std::vector<std::uint8_t> MachineIdentifierFrame(std::uint8_t code, const std::string& identifier,
                                                 const CRijndael& relayCipher) {
    auto body = MachineIdentifierBody(identifier);
    if (!body) return {};
    return SealedIdentifierFrame(code, *body, relayCipher);
}

RelayAnswer SendMachineIdentifier(ServerConnection& c, CSocketClass& socket, const std::string& identifier,
                                  FailureReport report) {
    CRijndael relayCipher;
    relayCipher.SetKeyText(RelayKeyText(c.context.site));
    const std::vector<std::uint8_t> frame =
        MachineIdentifierFrame(command::kMachineIdentifierToRelay, identifier, relayCipher);
    if (frame.empty() || frame.size() > c.session.transmit.size()) return RelayAnswer::NotSent;
    std::memcpy(c.session.transmit.data(), frame.data(), frame.size());
    std::size_t received = 0;
    if (ExchangeCommand(c, socket,
                        {.name = "SendMachineIdentifier", .code = command::kMachineIdentifierToRelay,
                         .sendCount = frame.size(), .replyCount = 7, .report = report}, received))
        return ReplyCode(c, received) == status::kAcknowledged ? RelayAnswer::Accepted : RelayAnswer::Other;
    // A relay that closes has said no; part of a reply before the close is still no acceptance.
    if (received > 0) return RelayAnswer::Other;
    return socket.PeerHasClosed() ? RelayAnswer::Closed : RelayAnswer::NoAnswer;
}

}  // namespace quillet::protocol
