#pragma once
// The message-table slots this layer shows, by name.

namespace quillet::protocol::slot {

inline constexpr int kPing = 5;
inline constexpr int kSuccess = 7;
inline constexpr int kFailed = 8;
inline constexpr int kPasswordChanged = 11;
inline constexpr int kConfigFiles = 13;
inline constexpr int kTransmitted = 14;
inline constexpr int kChangePassword = 17;
inline constexpr int kProject = 28;
inline constexpr int kUserName = 74;
inline constexpr int kFileNotFound = 139;
inline constexpr int kFailedToChangePassword = 140;
inline constexpr int kLoginRefusedBusy = 145;
inline constexpr int kLoginRefusedNoMoreClients = 146;
inline constexpr int kNoWriteAccess = 148;
inline constexpr int kNotEnoughDiskSpace = 149;
inline constexpr int kRxFileTransmissionError = 152;
inline constexpr int kServerRescanFailed = 154;
inline constexpr int kUnknownFailure = 130;
inline constexpr int kFailedToConnectToRelay = 162;
inline constexpr int kRelayFailedToResolve = 165;
inline constexpr int kUnableToSendMachineIdentifier = 166;
inline constexpr int kNetworkPayloadError = 218;
inline constexpr int kNetworkCorruptAnswer = 219;
inline constexpr int kNetworkNoAnswer = 220;
inline constexpr int kNetworkUnableToSend = 221;
inline constexpr int kNetworkUnableToLogin = 222;
inline constexpr int kNetworkPreparationFailed = 223;
inline constexpr int kNetworkFailedSessionKey = 224;
inline constexpr int kNetworkWrongCommandId = 225;
inline constexpr int kLoggedIn = 233;
inline constexpr int kLoggedOut = 234;
inline constexpr int kFileReceived = 241;
inline constexpr int kFileTransmitted = 245;
inline constexpr int kServerFileDeleted = 247;
inline constexpr int kDeletingServerFile = 250;
inline constexpr int kServer = 258;
inline constexpr int kUserPasswordChanged = 320;
inline constexpr int kUnableToConnect = 328;
inline constexpr int kUnableToCreateNetworkObject = 329;
inline constexpr int kUnableToInitialiseSocket = 330;
inline constexpr int kUnableToGetSessionKey = 331;
inline constexpr int kLogOutFailed = 332;
inline constexpr int kPreparingServerXml = 333;
inline constexpr int kPreparingFile = 334;
inline constexpr int kFilePreparedStarting = 335;
inline constexpr int kNewFilesReceived = 339;
inline constexpr int kTransmissionOfFile = 340;
inline constexpr int kAnswerWrongCommand = 341;
inline constexpr int kAnswerCorrupt = 342;
inline constexpr int kNoAnswerForCommand = 343;
inline constexpr int kUnableToSendCommand = 344;
inline constexpr int kNewScanStarted = 345;
inline constexpr int kBackupRunning = 348;
inline constexpr int kServerLogsDownloaded = 446;
inline constexpr int kCannotWriteTemp = 447;

}  // namespace quillet::protocol::slot
