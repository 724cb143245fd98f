#pragma once
// The machine-identifier frame that introduces a client to the relay (code 0x62), and the relay
// key it is sealed under. The storage server registers with the relay by the same frame under
// another code (command::kRelayRegister), so both sides share one builder.

#include "protocol/failure_report.h"
#include "protocol/wire_codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
class CRijndael;
struct SiteSettings;
}  // namespace quillet

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;

// BuildKeyText of the relay key text (prefix, middle part, suffix of the site settings).
[[nodiscard]] std::string RelayKeyText(const SiteSettings& site);
// 0x55 0x33, the identifier's length in characters (low 8 bits), then the low byte of each UTF-16
// code unit. nullopt when the sealed body would not fit a short frame.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> MachineIdentifierBody(
    const std::string& identifier);
// The whole short frame: code, N = sealed length, the body sealed under relayCipher (no trailing
// zero), checksum. Empty when the identifier is too long.
[[nodiscard]] std::vector<std::uint8_t> MachineIdentifierFrame(std::uint8_t code,
                                                               const std::string& identifier,
                                                               const CRijndael& relayCipher);
// Marks the registration secret that follows the identifier in a registration (command::kRelayRegister)
// body: the relay pins the first secret of an identifier and requires it afterwards, so nobody
// else can register as that server. Clients never send it.
inline constexpr std::uint8_t kRegistrationSecretMark0 = 0xA5, kRegistrationSecretMark1 = 0x5A;
inline constexpr std::size_t kRegistrationSecretMax = 64;
// The registration frame: the machine-identifier body, the two marks, the secret's length and the
// secret. Empty when identifier or secret (1 to kRegistrationSecretMax bytes) do not fit.
[[nodiscard]] std::vector<std::uint8_t> RelayRegistrationFrame(const std::string& identifier,
                                                               const std::string& secret,
                                                               const CRijndael& relayCipher);
// How the relay answered an introduction. A relay says no by closing the connection: the protocol
// has no refusal of its own.
enum class RelayAnswer {
    Accepted,   // 0xCC 0x33: the relay has brought the server
    Closed,     // the relay closed the connection (no server for the identifier, or refused)
    NoAnswer,   // nothing came within the reply time-out
    Other,      // bytes came, but no acceptance
    NotSent,    // the identifier does not fit a frame
};
// Introduces the client to the relay on socket; accepted when the reply's data are 0xCC 0x33.
[[nodiscard]] RelayAnswer SendMachineIdentifier(ServerConnection& connection, CSocketClass& socket,
                                                const std::string& identifier, FailureReport report);

}  // namespace quillet::protocol
