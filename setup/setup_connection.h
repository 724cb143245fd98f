#pragma once
// SetupConnection: the setup program's connection to a server that may not be set up yet. No
// session key and no login: each command carries what it needs, sealed under its own command
// key made from the global key and the site's key template. One object per use; every command
// returns false when the socket was never made, when sending fails, or when the reply is short,
// fails the reply-frame check or is not what the command expects. Nothing is shown from here.
//
// Not thread-safe: one caller at a time. Every wait is bounded by the Timing of the context.

#include "protocol/protocol_context.h"
#include "protocol/setup_messages.h"
#include "protocol/socket_class.h"
#include "shared/rijndael.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {
struct SetupKeyTemplate;
}

namespace quillet::setup {

using DiscoveryKey = std::array<std::uint8_t, protocol::kDiscoveryKeyUsed>;

struct ServerVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    [[nodiscard]] int Number() const { return major * 100 + minor; }
};

enum class FirstConfigurationResult { Sent, AlreadySetUp, Failed };
// AlreadySetUp: the server refused with the failure status, which a server gives once it has had
// its first configuration; Failed: no key for any other reason.
enum class GlobalKeyResult { Read, AlreadySetUp, Failed };

class SetupConnection {
public:
    explicit SetupConnection(protocol::ProtocolContext context);
    ~SetupConnection();
    SetupConnection(const SetupConnection&) = delete;
    SetupConnection& operator=(const SetupConnection&) = delete;

    // Makes the socket on first use and connects; after a success it pauses for the setup's
    // connect pause, as the server expects, before it returns true.
    [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port);
    void Close();
    [[nodiscard]] bool IsConnected() const { return connected_; }

    // On failure message holds the network text of the message table.
    [[nodiscard]] bool Ping(std::string& message);
    // The global key unmasked with the discovery key. An empty key is a failed read: nothing can
    // be keyed with it.
    [[nodiscard]] GlobalKeyResult ReadGlobalKey(const DiscoveryKey& discoveryKey, std::string& globalKey);
    [[nodiscard]] bool ReadRemotePassword(const std::string& globalKey, std::string& password);
    [[nodiscard]] bool ReadServerVersion(const std::string& globalKey, ServerVersion& version);
    // 32 printable ASCII characters, or false.
    [[nodiscard]] bool ReadMachineIdentifier(const std::string& globalKey, std::string& identifier);
    [[nodiscard]] bool ReadSetupStatus(const std::string& globalKey, protocol::SetupStatus& status);
    // Failed also when the texts do not fit one frame (nothing is sent then).
    [[nodiscard]] FirstConfigurationResult SendFirstConfiguration(const protocol::FirstConfiguration& config);
    [[nodiscard]] bool StartServerUpdate(const std::string& globalKey);

private:
    // Sends frame and collects one reply frame of at most maxReply bytes within timeoutMs (the
    // header first, then the length it names). The reply, or nothing when it is short, corrupt
    // or answers another command.
    std::optional<std::span<const std::uint8_t>> Exchange(std::uint8_t code,
                                                          std::span<const std::uint8_t> frame,
                                                          std::size_t maxReply, int timeoutMs);
    std::optional<std::span<const std::uint8_t>> Command(std::uint8_t code, std::size_t maxReply,
                                                         int timeoutMs);
    // The opened body of a sealed reply's data under the command key: whole blocks only.
    std::optional<protocol::Bytes> OpenSealedReply(std::span<const std::uint8_t> reply,
                                                   const SetupKeyTemplate& key,
                                                   const std::string& globalKey);
    // A status reply of two data bytes.
    [[nodiscard]] bool StatusIs(std::span<const std::uint8_t> reply, std::uint16_t wanted) const;
    std::optional<std::span<const std::uint8_t>> SendSealed(std::uint8_t code,
                                                            const SetupKeyTemplate& key,
                                                            const std::string& globalKey,
                                                            const protocol::Bytes& body);

    protocol::ProtocolContext context_;
    CRijndael cipher_;
    std::unique_ptr<protocol::CSocketClass> socket_;
    bool connected_ = false;
    std::vector<std::uint8_t> transmit_ = std::vector<std::uint8_t>(1500);
    std::vector<std::uint8_t> receive_ = std::vector<std::uint8_t>(1500);
};

}  // namespace quillet::setup
