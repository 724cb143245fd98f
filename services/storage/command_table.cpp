#include "services/storage/command_table.h"

#include <array>

namespace quillet::storage {
namespace {

constexpr std::array kCommands = {
    CommandEntry{0x01, "Ping", Access::Anyone, HandlePing},
    CommandEntry{0x02, "ServerAvailable", Access::Anyone, HandleServerAvailable},
    CommandEntry{0x04, "keep-alive", Access::Anyone, HandleKeepAlive},
    CommandEntry{0x05, "GetDiscSpace", Access::Client, HandleGetDiscSpace},
    CommandEntry{0x10, "GetSessionKey", Access::Anyone, HandleGetSessionKey},
    CommandEntry{0x11, "Login", Access::KeyAgreed, HandleLogin},
    CommandEntry{0x12, "Logout", Access::Transfer, HandleLogout},
    CommandEntry{0x13, "LoginServerRemote", Access::KeyAgreed, HandleLoginServerRemote},
    CommandEntry{0x15, "Rescan Server", Access::Client, HandleRescanServer},
    CommandEntry{0x16, "Rescan Server Done", Access::Client, HandleRescanServerDone},
    CommandEntry{0x17, "Get temperature", Access::Client, HandleGetTemperature},
    CommandEntry{0x20, "PrepareXMLFile", Access::Client, HandlePrepareXmlFile},
    CommandEntry{0x22, "PrepareReceiveFile", Access::Client, HandlePrepareReceiveFile},
    CommandEntry{0x23, "PrepareXMLConfigFile", Access::Remote, HandlePrepareXmlConfigFile},
    CommandEntry{0x24, "PrepareServerLogs", Access::Remote, HandlePrepareServerLogs},
    CommandEntry{0x30, "FileReadyForTX", Access::Transfer, HandleFileReadyForTx},
    CommandEntry{0x31, "Receive File", Access::Transfer, HandleReceiveFile},
    CommandEntry{0x32, "PrepareTransmitFile", Access::Client, HandlePrepareTransmitFile},
    CommandEntry{0x33, "TXFileClient2Server", Access::Transfer, HandleUpload},
    CommandEntry{0x34, "DeleteServerFile", Access::Client, HandleDeleteServerFile},
    CommandEntry{0x35, "AnnounceTransmitFile", Access::Client, HandleAnnounceTransmitFile},
    CommandEntry{0x36, "Download File Done", Access::Client, HandleDownloadFileDone},
    CommandEntry{0x40, "ChangeServerRemotePassword", Access::Remote, HandleChangeServerRemotePassword},
    CommandEntry{0x41, "ChangeUserPassword", Access::Client, HandleChangeUserPassword},
    CommandEntry{0x44, "StartServerUpdate", Access::Anyone, HandleStartServerUpdate},
    CommandEntry{0x45, "ReadSetupStatus", Access::Anyone, HandleReadSetupStatus},
    CommandEntry{0x46, "SendFirstConfiguration", Access::Anyone, HandleSendFirstConfiguration},
    CommandEntry{0x50, "ReadGlobalKey", Access::Anyone, HandleReadGlobalKey},
    CommandEntry{0x51, "ReadMachineIdentifier", Access::Anyone, HandleReadMachineIdentifier},
    CommandEntry{0x52, "ReadServerVersion", Access::Anyone, HandleReadServerVersion},
    CommandEntry{0x54, "ReadRemotePassword", Access::Anyone, HandleReadRemotePassword},
    CommandEntry{0x64, "GetExternalIP", Access::Client, HandleGetExternalIp},
};

}  // namespace

const CommandEntry* FindCommand(std::uint8_t code) {
    for (const auto& c : kCommands)
        if (c.code == code) return &c;
    return nullptr;
}

bool Allowed(Access access, Stage stage) {
    switch (access) {
        case Access::Anyone: return true;
        case Access::KeyAgreed: return stage == Stage::KeyAgreed;
        case Access::Client: return stage == Stage::Client;
        case Access::Remote: return stage == Stage::Remote;
        case Access::Transfer: return stage == Stage::Client || stage == Stage::Remote;
    }
    return false;
}

}  // namespace quillet::storage
