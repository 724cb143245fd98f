#include "services/storage/command_table.h"

#include <array>

namespace quillet::storage {
namespace {

constexpr std::array kCommands = {
    CommandEntry{command::kPing, "Ping", Access::Anyone, HandlePing},
    CommandEntry{command::kServerAvailable, "ServerAvailable", Access::Anyone, HandleServerAvailable},
    CommandEntry{command::kKeepAlive, "keep-alive", Access::Anyone, HandleKeepAlive},
    CommandEntry{command::kGetDiscSpace, "GetDiscSpace", Access::Client, HandleGetDiscSpace},
    CommandEntry{command::kGetSessionKey, "GetSessionKey", Access::Anyone, HandleGetSessionKey},
    CommandEntry{command::kLogin, "Login", Access::KeyAgreed, HandleLogin},
    CommandEntry{command::kLogout, "Logout", Access::Transfer, HandleLogout},
    CommandEntry{command::kLoginServerRemote, "LoginServerRemote", Access::KeyAgreed, HandleLoginServerRemote},
    CommandEntry{command::kRescanServer, "Rescan Server", Access::Client, HandleRescanServer},
    CommandEntry{command::kRescanServerDone, "Rescan Server Done", Access::Client, HandleRescanServerDone},
    CommandEntry{command::kRescanServerDelta, "Rescan Server Delta", Access::Client, HandleRescanServerDelta},
    CommandEntry{command::kGetTemperature, "Get temperature", Access::Client, HandleGetTemperature},
    CommandEntry{command::kPrepareXmlFile, "PrepareXMLFile", Access::Client, HandlePrepareXmlFile},
    CommandEntry{command::kPrepareReceiveFile, "PrepareReceiveFile", Access::Client, HandlePrepareReceiveFile},
    CommandEntry{command::kPrepareXmlConfigFile, "PrepareXMLConfigFile", Access::Remote, HandlePrepareXmlConfigFile},
    CommandEntry{command::kPrepareServerLogs, "PrepareServerLogs", Access::Remote, HandlePrepareServerLogs},
    CommandEntry{command::kFileReadyForTx, "FileReadyForTX", Access::Transfer, HandleFileReadyForTx},
    CommandEntry{command::kReceiveFile, "Receive File", Access::Transfer, HandleReceiveFile},
    CommandEntry{command::kPrepareTransmitFile, "PrepareTransmitFile", Access::Client, HandlePrepareTransmitFile},
    CommandEntry{command::kTxFileClientToServer, "TXFileClient2Server", Access::Transfer, HandleUpload},
    CommandEntry{command::kDeleteServerFile, "DeleteServerFile", Access::Client, HandleDeleteServerFile},
    CommandEntry{command::kAnnounceTransmitFile, "AnnounceTransmitFile", Access::Client, HandleAnnounceTransmitFile},
    CommandEntry{command::kDownloadFileDone, "Download File Done", Access::Client, HandleDownloadFileDone},
    CommandEntry{command::kChangeServerRemotePassword, "ChangeServerRemotePassword", Access::Remote, HandleChangeServerRemotePassword},
    CommandEntry{command::kChangeUserPassword, "ChangeUserPassword", Access::Client, HandleChangeUserPassword},
    CommandEntry{command::kStartServerUpdate, "StartServerUpdate", Access::Anyone, HandleStartServerUpdate},
    CommandEntry{command::kReadSetupStatus, "ReadSetupStatus", Access::Anyone, HandleReadSetupStatus},
    CommandEntry{command::kSendFirstConfiguration, "SendFirstConfiguration", Access::Anyone, HandleSendFirstConfiguration},
    CommandEntry{command::kReadGlobalKey, "ReadGlobalKey", Access::Anyone, HandleReadGlobalKey},
    CommandEntry{command::kReadMachineIdentifier, "ReadMachineIdentifier", Access::Anyone, HandleReadMachineIdentifier},
    CommandEntry{command::kReadServerVersion, "ReadServerVersion", Access::Anyone, HandleReadServerVersion},
    CommandEntry{command::kReadRemotePassword, "ReadRemotePassword", Access::Anyone, HandleReadRemotePassword},
    CommandEntry{command::kGetExternalIp, "GetExternalIP", Access::Client, HandleGetExternalIp},
    CommandEntry{command::kBatchPut, "BatchPut", Access::Client, HandleBatchPut},
    CommandEntry{command::kBatchGet, "BatchGet", Access::Client, HandleBatchGet},
    CommandEntry{command::kWatchChanges, "WatchChanges", Access::Client, HandleWatchChanges},
    CommandEntry{command::kBatchChanges, "BatchChanges", Access::Client, HandleBatchChanges},
    CommandEntry{command::kTrashHistory, "TrashHistory", Access::Client, HandleTrashHistory},
    CommandEntry{command::kDeltaPut, "DeltaPut", Access::Client, HandleDeltaPut},
    CommandEntry{command::kDeltaGet, "DeltaGet", Access::Client, HandleDeltaGet},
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
