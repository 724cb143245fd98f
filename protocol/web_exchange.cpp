#include "protocol/web_exchange.h"

#include "platform/random.h"
#include "protocol/connection_log.h"
#include "protocol/download.h"
#include "protocol/exchange_command.h"
#include "protocol/keep_alive.h"
#include "protocol/message_slots.h"
#include "protocol/sealed_request.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_paths.h"
#include "protocol/transmit_reply.h"
#include "protocol/web_client.h"
#include "protocol/web_paths.h"
#include "protocol/wire_codes.h"
#include "shared/md5.h"
#include "shared/rijndael.h"
#include "shared/zip_util.h"

#include <algorithm>
#include <chrono>

namespace quillet::protocol {
namespace {

constexpr std::size_t kMaxExchangeName = 64;

// Ends local work (keep-alive wanted) when the scope ends.
class KeepAliveWanted {
public:
    explicit KeepAliveWanted(ServerConnection& c) : c_(c) { BeginLocalWork(c_); }
    ~KeepAliveWanted() { (void)EndLocalWork(c_); }
    KeepAliveWanted(const KeepAliveWanted&) = delete;
    KeepAliveWanted& operator=(const KeepAliveWanted&) = delete;

private:
    ServerConnection& c_;
};

bool WaitUntilStored(ServerConnection& c) {
    SharedValues& shared = c.context.shared;
    const Timing& t = c.context.timing;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.downloadDoneLimitMs);
    while (c.session.connected.load() && c.session.socket && !c.session.socket->PeerHasClosed() && !shared.shutdown.IsSet() &&
           std::chrono::steady_clock::now() < deadline) {
        switch (PollDownloadFileDone(c)) {
            case DownloadDone::Stored: return true;
            case DownloadDone::Failed: return false;
            case DownloadDone::NotYet: break;
        }
        shared.shutdown.WaitFor(t.downloadDonePollMs);
    }
    return false;
}

bool WaitUntilReady(ServerConnection& c) {
    SharedValues& shared = c.context.shared;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(c.context.timing.fileReadyLimitMs);
    for (bool first = true;; first = false) {
        if (shared.shutdown.IsSet() || std::chrono::steady_clock::now() > deadline || !c.session.socket ||
            c.session.socket->PeerHasClosed())
            return false;
        if (FileReadyForTX(c, first ? FailureReport::Log : FailureReport::Silent)) return true;
    }
}

}  // namespace

std::string NewExchangeName(char side) {
    std::uint8_t r[16];
    platform::FillRandom(r, sizeof r);
    return std::string(1, side) + HexLower(r, sizeof r);
}

bool IsExchangeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxExchangeName) return false;
    for (char ch : name) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-';
        if (!ok) return false;
    }
    return true;
}

bool AnnounceTransmitFile(ServerConnection& c, const AnnounceRequest& r, TransmitRefusal& refused) {
    refused = TransmitRefusal::None;
    if (!c.session.connected.load() || !c.session.socket) return false;
    const std::string& folder = r.file.folder;
    const std::string& name = r.file.name;
    const std::string failure = FormatText("'%s\\%s' - %s", {folder, name, Msg(c, slot::kUnknownFailure)});
    auto body = AnnounceTransmitBody(r);
    std::size_t received = 0;
    if (!body || !WriteSealedLongFrame(c, command::kAnnounceTransmitFile, LongFrameByte3::Zero, *body, TrailingZero::Masked,
                                       Filler::Random) ||
        !ExchangeCommand(c, *c.session.socket,
                         {.name = "AnnounceTransmitFile", .code = command::kAnnounceTransmitFile,
                          .sendCount = kLongFrameSize, .replyCount = 7}, received)) {
        LogLine(c, LogLevel::Warning, failure);
        return false;
    }
    return TakeTransmitReply(c, received, folder, name, failure, refused);
}

DownloadDone PollDownloadFileDone(ServerConnection& c) {
    std::size_t received = 0;
    if (!ExchangeFrame(c, frames::kDownloadFileDone,
                       {.name = "Download File Done", .code = command::kDownloadFileDone, .replyCount = 7,
                        .report = FailureReport::Silent}, received)) {
        // A server busy fetching a large package may miss one poll; only a lost connection ends it.
        const bool stillConnected = c.session.connected.load() && c.session.socket && !c.session.socket->PeerHasClosed();
        return stillConnected ? DownloadDone::NotYet : DownloadDone::Failed;
    }
    switch (ReplyCode(c, received)) {
        case status::kDone: return DownloadDone::Stored;
        case status::kFailed: return DownloadDone::Failed;
        default: return DownloadDone::NotYet;
    }
}

UploadResult UploadViaExchange(ServerConnection& c, const ExchangeSite& site, const std::string& folder,
                               const std::string& name, std::int64_t time, std::int64_t size,
                               const std::function<bool()>& unchanged) {
    const std::optional<PreparedUpload> prepared =
        PrepareUploadFile(c, {.folder = folder, .name = name, .time = time, .size = size, .unchanged = unchanged});
    if (!prepared) return UploadResult::Failed;
    const std::string& digest = prepared->digest;
    const std::string& zipPath = prepared->zipPath;
    // The package's name on the exchange is its file name: 128 random bits, not the temporary name.
    const std::string packageName = NewExchangeName('C') + ".zip";
    const std::string encPath = TempPath(c.context.shared.BaseFolder(), packageName + ".enc");
    AnnounceRequest announce{{folder, name}, digest, packageName, time, size, {}};
    std::string posted;
    {
        KeepAliveWanted keepAlive(c);
        platform::FillRandom(announce.fileKey.data(), announce.fileKey.size());
        CRijndael fileCipher;
        fileCipher.SetKey(announce.fileKey.data(), 16, 16);
        (void)CFileNeu::DeleteFileAt(encPath);
        fileCipher.EncryptFileToFile(zipPath, encPath);
        (void)CFileNeu::DeleteFileAt(zipPath);
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s', %s: %s\\%s", {Msg(c, slot::kProject), c.identity.projectName,
                                                   Msg(c, slot::kFilePreparedStarting), folder, name}));
        if (CFileNeu::FileExists(encPath))
            posted = site.web.WebPostFile(encPath, "uploadedfile", ExchangeUploadUrl(site.webServiceUrl, site.identifier));
    }
    UploadResult result = UploadResult::Failed;
    TransmitRefusal refused = TransmitRefusal::None;
    if (posted == "success") {
        if (AnnounceTransmitFile(c, announce, refused)) {
            if (WaitUntilStored(c)) {
                LogLine(c, LogLevel::Information,
                        FormatText("%s '%s': %s '%s\\%s'", {Msg(c, slot::kProject), c.identity.projectName,
                                                             Msg(c, slot::kFileTransmitted), folder, name}));
                result = UploadResult::Succeeded;
            }
        } else if (refused != TransmitRefusal::None) {
            result = refused == TransmitRefusal::NoDiscSpace ? UploadResult::NoDiscSpace : UploadResult::Refused;
        }
    }
    (void)CFileNeu::DeleteFileAt(encPath);
    return result;
}

bool DownloadViaExchange(ServerConnection& c, const ExchangeSite& site, const std::string& name,
                         std::int64_t size, int slot) {
    if (!WaitUntilReady(c)) return false;
    const std::string e = c.transfer.fileReadyExchangeName;
    // The name comes from the server and becomes a local file name: nothing but a plain name.
    if (!IsExchangeName(e)) return false;
    KeepAliveWanted keepAlive(c);
    const std::string base = c.context.shared.BaseFolder();
    (void)CFileNeu::CreateFolderPath(TempPath(base, ""));
    const std::string encPath = TempPath(base, e + ".zip.enc");
    const std::string zipPath = TempPath(base, e + ".zip");
    const std::string datPath = TempPath(base, e);
    (void)CFileNeu::DeleteFileAt(encPath);
    (void)CFileNeu::DeleteFileAt(zipPath);
    // The package is the packed file encrypted: whole blocks, a little larger.
    site.web.WebFetchFile(encPath, ExchangeFileUrl(site.webServiceUrl, site.identifier, e), TransferLimit(size) + 64);
    if (CFileNeu::FileExists(encPath)) {
        std::string raw, body;
        (void)site.web.WebGetBody(ExchangeDeleteUrl(site.webServiceUrl, site.identifier, e), raw, body);
        CRijndael fileCipher;
        fileCipher.SetKey(c.transfer.fileKey.data(), 16, 16);
        fileCipher.DecryptFileToFile(encPath, zipPath);
        (void)CFileNeu::DeleteFileAt(encPath);
    }
    bool ok = false;
    if (CFileNeu::FileExists(zipPath)) {
        (void)CFileNeu::DeleteFileAt(datPath);
        const bool unpacked = size > kLargestPackedSize ? CFileNeu::MoveFileTo(zipPath, datPath)
                                                        : CZipUtil().ExtractFile(zipPath, "transfer.dat", datPath,
                                                                                 static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
        const std::string transferPath = TransferFilePath(base, c.identity.projectName, name, slot);
        (void)CFileNeu::DeleteFileAt(transferPath);
        ok = unpacked && CFileNeu::MoveFileTo(datPath, transferPath);
        if (!ok) (void)CFileNeu::DeleteFileAt(datPath);
        (void)CFileNeu::DeleteFileAt(zipPath);
    }
    // Nothing fetched (an empty answer, an error page that did not decrypt) or nothing unpacked.
    if (!ok) LogLine(c, LogLevel::Warning, Msg(c, slot::kRxFileTransmissionError));
    return ok;
}

}  // namespace quillet::protocol
