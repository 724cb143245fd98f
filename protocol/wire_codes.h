#pragma once
// Every code on the wire by name: the command codes (byte 2 of a request and of its reply), the
// two data bytes of a status reply, the status byte of the login answer and the marker bytes
// that steer a transfer. Both sides, client and servers, take their codes from here.

#include <array>
#include <cstdint>

namespace quillet::protocol {

namespace command {
inline constexpr std::uint8_t kPing = 0x01;
inline constexpr std::uint8_t kServerAvailable = 0x02;
inline constexpr std::uint8_t kKeepAlive = 0x04;  // no reply
inline constexpr std::uint8_t kGetDiscSpace = 0x05;
inline constexpr std::uint8_t kGetSessionKey = 0x10;
inline constexpr std::uint8_t kLogin = 0x11;
inline constexpr std::uint8_t kLogout = 0x12;
inline constexpr std::uint8_t kLoginServerRemote = 0x13;
inline constexpr std::uint8_t kRescanServer = 0x15;
inline constexpr std::uint8_t kRescanServerDone = 0x16;
inline constexpr std::uint8_t kGetTemperature = 0x17;
// Only with feature::kFolderDeltaList in force: "Rescan Server" asking for a folder delta against
// the list whose key the data carry (32 lower-case hex digits, or none for no list).
inline constexpr std::uint8_t kRescanServerDelta = 0x18;
inline constexpr std::uint8_t kPrepareXmlFile = 0x20;
inline constexpr std::uint8_t kPrepareReceiveFile = 0x22;
inline constexpr std::uint8_t kPrepareXmlConfigFile = 0x23;
inline constexpr std::uint8_t kPrepareServerLogs = 0x24;
inline constexpr std::uint8_t kFileReadyForTx = 0x30;  // also the "still working" note in a download
inline constexpr std::uint8_t kReceiveFile = 0x31;
inline constexpr std::uint8_t kPrepareTransmitFile = 0x32;
inline constexpr std::uint8_t kTxFileClientToServer = 0x33;
inline constexpr std::uint8_t kDeleteServerFile = 0x34;
inline constexpr std::uint8_t kAnnounceTransmitFile = 0x35;
inline constexpr std::uint8_t kDownloadFileDone = 0x36;
inline constexpr std::uint8_t kChangeServerRemotePassword = 0x40;
inline constexpr std::uint8_t kChangeUserPassword = 0x41;
inline constexpr std::uint8_t kStartServerUpdate = 0x44;
inline constexpr std::uint8_t kReadSetupStatus = 0x45;
inline constexpr std::uint8_t kSendFirstConfiguration = 0x46;
inline constexpr std::uint8_t kReadGlobalKey = 0x50;
inline constexpr std::uint8_t kReadMachineIdentifier = 0x51;
inline constexpr std::uint8_t kReadServerVersion = 0x52;
inline constexpr std::uint8_t kReadRemotePassword = 0x54;
inline constexpr std::uint8_t kMachineIdentifierToRelay = 0x62;
inline constexpr std::uint8_t kGetExternalIp = 0x64;
// The batch transfers (feature::kBatchTransfer only): a short frame whose data is the batch's
// nonce, answered with a status reply; batch frames follow until both sides have sent their end.
inline constexpr std::uint8_t kBatchPut = 0x70;
inline constexpr std::uint8_t kBatchGet = 0x71;
// The watch of changes (feature::kChangePush only), opened like a batch: a short frame whose data
// is the watch's nonce, answered with a status reply; the frames of push_frames.h follow until
// either side ends it.
inline constexpr std::uint8_t kWatchChanges = 0x72;
// Deletions and moves in a batch (feature::kBatchChanges only), opened like a batch.
inline constexpr std::uint8_t kBatchChanges = 0x73;
// A read-only look into the server's trash (feature::kTrashHistory only), opened like a batch;
// the frames of trash_frames.h follow until both sides have sent their end.
inline constexpr std::uint8_t kTrashHistory = 0x78;
// A delta transfer (feature::kDeltaTransfer only), opened like a batch: one large file sent as
// the blocks that differ from the server's copy (delta_frames.h).
inline constexpr std::uint8_t kDeltaPut = 0x76;
// The other way: one large file fetched as the blocks that differ from the client's copy.
inline constexpr std::uint8_t kDeltaGet = 0x77;

// Between the relay and a storage server's waiting connection only (so 0x64 does not clash with
// "GetExternalIP", which never travels there).
inline constexpr std::uint8_t kRelayRegister = 0x63;  // the server's waiting connection introduces itself
inline constexpr std::uint8_t kRelayPaired = 0x64;    // the relay has paired a client with it
}  // namespace command

// The two data bytes of a 7-byte status reply as one number, first byte high (0x5533 is
// 0x55 0x33), as ReplyCode reads them. Several meanings share a value; the command tells them
// apart.
namespace status {
inline constexpr std::uint16_t kOk = 0x5533;            // prepared, accepted, stored, changed
inline constexpr std::uint16_t kAcknowledged = 0xCC33;  // ping, available, logged out, relay, set up
inline constexpr std::uint16_t kNoDiscSpace = 0xCCCC;
inline constexpr std::uint16_t kDone = 0xCCCC;          // rescan finished, exchange download stored
inline constexpr std::uint16_t kNotReady = 0xCCCC;      // "FileReadyForTX": nothing to offer yet
inline constexpr std::uint16_t kNoWriteAccess = 0xAAAA;
inline constexpr std::uint16_t kBusy = 0xAAAA;          // a scan or an exchange job still runs
inline constexpr std::uint16_t kSendAgain = 0x0000;     // an upload block was damaged on the way
inline constexpr std::uint16_t kFailed = 0xEEEE;        // the command failed or was refused
inline constexpr std::uint16_t kAlreadySetUp = 0x5555;  // "SendFirstConfiguration" on a set-up server

// The pair as the two data bytes, to compare with a reply's pair or to build one.
[[nodiscard]] constexpr std::array<std::uint8_t, 2> Bytes(std::uint16_t s) {
    return {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s & 0xFF)};
}
[[nodiscard]] constexpr std::uint8_t FirstByte(std::uint16_t s) { return static_cast<std::uint8_t>(s >> 8); }
[[nodiscard]] constexpr std::uint8_t SecondByte(std::uint16_t s) { return static_cast<std::uint8_t>(s & 0xFF); }
}  // namespace status

// The status byte of the login answer (byte 5), after its marker byte 4; the marker and flag
// bytes that open a "Login" body.
namespace login {
inline constexpr std::uint8_t kBodyMarker0 = 0xC3;
inline constexpr std::uint8_t kBodyMarker1 = 0x3C;
// Body byte 2: the project's own session, or an extra connection of parallel transfers.
inline constexpr std::uint8_t kMainConnection = 0x00;
inline constexpr std::uint8_t kExtraConnection = 0xA5;
inline constexpr std::uint8_t kAnswerMarker = 0x55;
inline constexpr std::uint8_t kAccepted = 0x33;
inline constexpr std::uint8_t kBusy = 0xAA;           // a sync or scan of the project is running
inline constexpr std::uint8_t kNoMoreClients = 0xA3;
inline constexpr std::uint8_t kFailed = 0x00;
}  // namespace login

// The first three data bytes of a "GetSessionKey" request.
inline constexpr std::array<std::uint8_t, 3> kSessionKeyMarker = {0x01, 0x35, 0x5A};

// Byte 3 (N) of an upload data block, and its byte 8 after the two lengths.
namespace upload {
inline constexpr std::uint8_t kBlockMarker = 0x05;
inline constexpr std::uint8_t kHeaderEnd = 0xCC;
}  // namespace upload

// The two bytes that open the plain body of a machine identifier for the relay.
inline constexpr std::array<std::uint8_t, 2> kMachineIdentifierMarker = {0x55, 0x33};

// The markers of the feature announcement in a session-key request's filler and of the answer.
namespace announcement {
// Eight bytes that random filler matches only by a 2^-64 chance.
inline constexpr std::array<std::uint8_t, 8> kFillerMarker = {0x51, 0x4C, 0xE7, 0x3A, 0x9C, 0x05, 0x46, 0xB1};
inline constexpr std::array<std::uint8_t, 4> kAnswerMarker = {0x51, 0x46, 0xA5, 0x01};
}  // namespace announcement

// The bodies of the setup commands.
namespace setup {
inline constexpr std::uint8_t kBodyMarker0 = 0xAA;  // bytes 0 and 1 of a password, status or configuration body
inline constexpr std::uint8_t kBodyMarker1 = 0xCC;
inline constexpr std::uint8_t kVersionMarker0 = 0xCC;  // after major and minor in a version body
inline constexpr std::uint8_t kVersionMarker1 = 0x33;
inline constexpr std::uint8_t kSetUp = 0xCC;  // the status body's flag: the server is set up
inline constexpr std::uint8_t kNotSetUp = 0x00;
inline constexpr std::uint8_t kIdentifierLength = 0x20;  // byte 0 of a machine-identifier body
}  // namespace setup

// Byte 3 of a "PrepareReceiveFile" body: which way the file comes.
namespace route {
inline constexpr std::uint8_t kWebExchange = 0xAA;
inline constexpr std::uint8_t kThisConnection = 0xCC;
}  // namespace route

// The data byte of a "Receive File" request.
namespace receive {
inline constexpr std::uint8_t kNextBlock = 0xAA;
inline constexpr std::uint8_t kSameBlockAgain = 0xCC;
}  // namespace receive

// Data byte 0 of a "FileReadyForTX" reply that offers a file.
namespace ready {
inline constexpr std::uint8_t kFileOffered = 0xAA;
inline constexpr std::uint8_t kRemoteFileOffered = 0x33;  // accepted by the server-remote program only
}  // namespace ready

}  // namespace quillet::protocol
