#pragma once
// The state of one connection's session: where it stands in the protocol (no key, key agreed,
// logged in as a client or as the server-remote program), its key, and the transfer under way.

#include "platform/file.h"
#include "platform/file_lock.h"
#include "protocol/batch_frames.h"
#include "protocol/session_key_answer.h"
#include "services/storage/background_job.h"
#include "services/storage/disk_reservations.h"
#include "shared/filler_stream.h"
#include "shared/rijndael.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillet::storage {

enum class Stage { Fresh, KeyAgreed, Client, Remote };

enum class UploadKind { ProjectFile, ConfigFile };

struct UploadState {
    bool active = false;
    UploadKind kind = UploadKind::ProjectFile;
    std::string folder, name;  // as the request named them
    std::string relative;      // path inside the project (project files)
    std::string target;        // final path
    std::string digest;        // HashFile of the whole file (project files)
    std::int64_t size = 0, windowsTime = 0;
    std::string receivedPath;  // DATA/tmp file the blocks are appended to, unless in memory
    platform::File file;
    bool inMemory = false;               // a small project file: the blocks gather in received
    std::vector<std::uint8_t> received;
    DiskReservations::Hold space;        // what the upload will take on disc, until stored or dropped
};

struct DownloadState {
    bool offered = false;     // a file is being prepared or ready
    bool ready = false;       // packing has finished and succeeded
    std::string zipPath;      // DATA/tmp file sent block by block; removed at the end
    std::string digest;       // offered with "FileReadyForTX"
    platform::File file;
    bool inMemory = false;              // a small file: the archive is zipBytes, not zipPath
    std::vector<std::uint8_t> zipBytes;
    std::size_t zipBytesSent = 0;
    std::vector<std::uint8_t> lastBlock;  // the last block sent, for a repeat request
    bool finished = false;
    std::string exchangeName;  // web-exchange route: the package is on the exchange under this name
};

// A package the client has announced on the web exchange ("AnnounceTransmitFile").
struct ExchangeUploadState {
    bool announced = false;  // a fetch has been started for this session
    bool stored = false;     // the job's outcome, read once it has ended
};

struct Session {
    Stage stage = Stage::Fresh;
    protocol::Key16 sessionKey{};
    CRijndael cipher;  // keyed with the session key while one is agreed
    FillerStream filler;  // the unused area of download blocks
    std::string project, user, client;
    // The feature bits the client announced with its session key; nullopt for a plain client.
    std::optional<std::uint32_t> clientFeatures;
    bool holdsClientPlace = false;
    // From the session key to the session's end: a backup waits for it (DataPaths::SessionsLock).
    std::unique_ptr<platform::FileLock> backupHold;
    // Counted among the project's open sessions of the PC (a watch of changes is not: the PC's
    // next login must get the project's current hash).
    bool countsAsProjectSession = false;
    int failedLogins = 0;  // over the whole connection
    UploadState upload;
    DownloadState download;
    ExchangeUploadState exchangeUpload;
    std::string listPath;  // this user's server list after the last rescan
    // The nonces of the batches this session key has opened: a second batch under one of them
    // would repeat its key stream.
    std::set<protocol::batch::Nonce> batchNonces;
    // The plain side of the block being sealed or opened; kept, so that a transfer does not
    // allocate (and fault in) 64 KB per block.
    std::vector<std::uint8_t> blockPlain;
    // Results that background jobs hand back; read only after the job has ended.
    bool jobSucceeded = false;
    std::string jobDigest;
    BackgroundJob job;     // declared last: destroyed first, so its work never outlives the state
};

}  // namespace quillet::storage
