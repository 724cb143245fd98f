#pragma once
// The client-wide values of the configuration file. Written once while the configuration is read,
// before any worker thread exists; read-only afterwards, so any thread may read them.

#include "client/sync/log_record.h"

#include <cstdint>
#include <string>

namespace quillet {

struct ClientSettings {
    // The name of this PC for people: it names the conflict copies this client makes.
    std::string clientName;
    // The PC as the server tells PCs apart (ClientIdentifier, made by the setup): two PCs of one
    // user may share a host name, never an identifier. Empty in configurations made before it
    // existed, whose ClientName served both ends.
    std::string clientIdentifier;
    std::string installationKey;  // plain; the file holds the stored encrypted form
    LogLevel logLevel = LogLevel::Warning;
    std::int32_t scanIntervalSeconds = 300;
    std::int32_t serverListenPort = 50000;
    std::string serverAddress;
    // Derived from serverAddress by the dynamic-address lookup; the address connections use.
    std::string resolvedServerAddress;
    // The local address every connection is made from (SourceAddress, dotted IPv4); empty: the
    // route's choice. For a PC with several networks, and for benches that stand many PCs on one.
    std::string sourceAddress;
    bool activateRelayService = false;
    std::string relayServiceIdentifier;  // upper case
    bool showBalloonMessages = false;
    bool setClientFolderIcon = true;
    std::int32_t discSpaceWarningLevel = 1;  // percent
    std::int32_t discSpaceErrorLevel = 1;    // percent
    // Announce the features beyond the plain protocol to the server (PeerFeatures); a server that
    // does not answer them is spoken to as a plain one either way.
    bool peerFeatures = true;
    // Connections a session's batched transfers run on side by side (TransferStreams), the
    // session's own among them; each logs in once and carries many files.
    std::int32_t transferStreams = 4;
    // One session deletes on one side no more than this share of its files and this count
    // (deletion_guard.h); 0 switches the rule off.
    std::int32_t deletionGuardPercent = 50;
    std::int32_t deletionGuardCount = 500;
    // Editors' temporary files (*.swp, ~$*, *.tmp, .~lock.*#) are ignored in every project beside
    // its ignore file's patterns (IgnoreEditorTempFiles).
    bool ignoreEditorTempFiles = true;
    // Days a file stays in the client's trash (BASE/Trash) before it is purged.
    std::int32_t trashDays = 30;
    // KiB per second that all streams of the client together may send and receive
    // (MaxUploadKiBps, MaxDownloadKiBps); 0: no limit. The values at start-up: the limits in
    // force, changed while running, are the shared values' bandwidth budgets.
    std::int64_t maxUploadKiBps = 0;
    std::int64_t maxDownloadKiBps = 0;

    // What the login carries as the client name: the identifier, else the name.
    [[nodiscard]] const std::string& LoginName() const {
        return clientIdentifier.empty() ? clientName : clientIdentifier;
    }
};

}  // namespace quillet
