#pragma once
// RemoteConnection: the server-remote program's connection. Direct TCP only, one attempt per
// exchange, no keep-alive; every failure hands one message text to the dialog. Each
// administrative action builds the socket anew and always closes it at its end.

#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/protocol_context.h"
#include "protocol/socket_class.h"
#include "shared/file_neu.h"
#include "shared/filler_stream.h"
#include "shared/md5.h"
#include "shared/rijndael.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::protocol {

struct RemoteTarget {
    std::string host;
    std::uint16_t port = 50000;
    std::string globalKey;
};

// One command exchange of the server-remote session: sendCount bytes of the transmit buffer go
// out, the reply comes into the receive buffer.
struct RemoteRequest {
    std::string_view name;  // the command's name in failure texts
    std::uint8_t code = 0;  // the command id the reply must carry
    std::size_t sendCount = 0;
    std::size_t replyCount = 0;  // the reply's length with ReplyLength::Fixed
    ReplyLength length = ReplyLength::Fixed;
};

struct RemoteReply {
    bool ok = false;
    std::size_t received = 0;  // bytes in the receive buffer
    std::string failure;       // what failed, for the status field; empty when there is nothing to say
};

struct RemoteActionResult {
    bool ok = false;
    std::string text;  // for the dialog's status field
};

class RemoteConnection {
public:
    explicit RemoteConnection(ProtocolContext context);
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // The four administrative actions. workFolder holds "XML_Config.zip" and "serverlogs.zip".
    [[nodiscard]] RemoteActionResult ActionPing(const RemoteTarget& target);
    // On success the caller takes newPassword as the current one.
    [[nodiscard]] RemoteActionResult ActionChangePassword(const RemoteTarget& target,
                                                          const std::string& currentPassword,
                                                          const std::string& newPassword);
    [[nodiscard]] RemoteActionResult ActionSendConfigFile(const RemoteTarget& target,
                                                          const std::string& remotePassword,
                                                          const std::string& path,
                                                          const std::string& name,
                                                          const std::string& workFolder);
    [[nodiscard]] RemoteActionResult ActionFetchLogs(const RemoteTarget& target,
                                                     const std::string& remotePassword,
                                                     const std::string& workFolder);

    // The steps the actions are made of.
    [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port);
    [[nodiscard]] RemoteReply RemoteExchange(const RemoteRequest& request);
    [[nodiscard]] bool Ping(std::string& message);
    [[nodiscard]] bool GetSessionKey(std::string& message);
    [[nodiscard]] bool LoginServerRemote(const std::string& password, std::string& message);
    bool Logout(std::string& message);
    [[nodiscard]] bool ChangeServerRemotePassword(const std::string& oldPassword,
                                                  const std::string& newPassword,
                                                  std::string& message);
    [[nodiscard]] bool PrepareServerLogs(std::string& message);
    void Close();

    [[nodiscard]] bool IsConnected() const { return connected_; }
    [[nodiscard]] const std::array<std::uint8_t, 16>& SessionKey() const { return sessionKey_; }

private:
    // Seals body under the session key into a short frame; 0 when it does not fit.
    std::size_t WriteSealed(std::uint8_t code, const std::vector<std::uint8_t>& body);
    bool StatusExchange(std::string_view name, std::uint8_t code, std::size_t sendCount,
                        std::uint16_t wanted, std::string& message);
    bool OpenAndLogin(const RemoteTarget& target, const std::string& password, std::string& message);
    const std::string& Msg(int slot) const;

    ProtocolContext context_;
    CRijndael cipher_;
    FillerStream filler_;
    std::vector<std::uint8_t> transmit_ = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> receive_ = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> cipherOut_ = std::vector<std::uint8_t>(kFrameBufferSize);
    std::vector<std::uint8_t> decrypted_ = std::vector<std::uint8_t>(kFrameBufferSize);
    std::array<std::uint8_t, 16> sessionKey_{};
    std::string globalKey_;
    bool connected_ = false;
    std::unique_ptr<CSocketClass> socket_;
    CFileNeu file_;
    CMD5 md5_;
};

}  // namespace quillet::protocol
