#include "protocol/upload.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/block_transfer.h"
#include "protocol/connection_log.h"
#include "protocol/download.h"
#include "protocol/exchange_command.h"
#include "protocol/late_input.h"
#include "protocol/keep_alive.h"
#include "protocol/message_slots.h"
#include "protocol/poll_back_off.h"
#include "protocol/sealed_request.h"
#include "protocol/server_scan.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_channel.h"
#include "protocol/transfer_paths.h"
#include "protocol/transfer_progress.h"
#include "protocol/transmit_reply.h"
#include "protocol/wire_codes.h"
#include "shared/added_slots.h"
#include "shared/file_neu.h"
#include "shared/message_table.h"
#include "shared/single_entry_zip.h"
#include "shared/zip_util.h"

#include <chrono>
#include <span>
#include <variant>
#include <vector>

namespace quillet::protocol {
namespace {

class ClientBlockExchanger : public BlockExchanger {
public:
    ClientBlockExchanger(ServerConnection& c, const std::string& folder, const std::string& name)
        : c_(c), folder_(folder), name_(name) {}

    bool Exchange(std::size_t sendCount, FailureReport report, std::size_t& received) override {
        return ExchangeCommand(c_, *c_.session.socket,
                               {.name = "TXFileClient2Server", .code = command::kTxFileClientToServer,
                                .sendCount = sendCount, .replyCount = 7, .report = report,
                                .endPauseMs = c_.context.timing.uploadBlockEndPauseMs}, received);
    }
    void Stored() override { c_.reports.Succeeded(ReportKind::Upload); }
    void Refused() override {
        const std::string text = FormatText(
            "%s '%s', %s '%s\\%s' %s!", {Msg(c_, slot::kProject), c_.identity.projectName,
                                         Msg(c_, slot::kTransmissionOfFile), folder_, name_,
                                         Msg(c_, slot::kFailed)});
        LogLine(c_, LogLevel::Warning, text);
        ErrorNoticeOnce(c_, ReportKind::Upload, text);
    }

private:
    ServerConnection& c_;
    const std::string& folder_;
    const std::string& name_;
};

std::string PrepareFailure(ServerConnection& c, const std::string& folder, const std::string& name) {
    return FormatText("%s: '%s\\%s' %s!",
                      {Msg(c, slot::kPreparingFile), folder, name, Msg(c, slot::kFailed)});
}

// Files up to this size are read once and packed in memory: no copy in Temp to write, read back
// and delete (file-system calls, not bytes, are what small files cost). The archive is the one
// the copy in Temp would hold.
constexpr std::int64_t kPackedInMemorySize = 256 * 1024;

// A small file packed in memory: the digest and the archive come from one read.
struct PackedInMemory {
    std::string digest;
    std::vector<std::uint8_t> archive;
};

enum class WholeRead { Read, TooLarge, Missing, Failed };

// The whole of a file of at most limit bytes, from one open.
WholeRead ReadWhole(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    platform::File f;
    if (!f.Open(path, platform::FileMode::ReadShared))
        return platform::Exists(path) ? WholeRead::Failed : WholeRead::Missing;
    const std::int64_t length = f.Length();
    if (length < 0) return WholeRead::Failed;
    if (static_cast<std::uint64_t>(length) > limit) return WholeRead::TooLarge;
    // One byte more than the length shows a file that grew meanwhile.
    bytes.resize(static_cast<std::size_t>(length) + 1);
    std::size_t total = 0;
    while (total < bytes.size()) {
        const std::int64_t n = f.Read(bytes.data() + total, bytes.size() - total);
        if (n < 0) return WholeRead::Failed;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    if (total > limit) return WholeRead::TooLarge;
    bytes.resize(total);
    return WholeRead::Read;
}

void LogNotFound(ServerConnection& c, const std::string& folder, const std::string& name) {
    LogLine(c, LogLevel::Warning, FormatText("%s '%s\\%s'", {Msg(c, slot::kFileNotFound), folder, name}));
}

void LogPreparing(ServerConnection& c, const std::string& folder, const std::string& name) {
    LogLine(c, LogLevel::Information,
            FormatText("%s '%s', %s: %s\\%s", {Msg(c, slot::kProject), c.identity.projectName,
                                               Msg(c, slot::kPreparingFile), folder, name}));
}

// false (with the warning) when the file was written to since the scan: what was taken is then
// not the version the scan saw.
bool TakenAsScanned(ServerConnection& c, const UploadRequest& request) {
    if (!request.unchanged || request.unchanged()) return true;
    LogLine(c, LogLevel::Warning,
            FormatText("%s '%s': '%s\\%s' %s", {Msg(c, slot::kProject), c.identity.projectName, request.folder,
                                                request.name, Msg(c, added_slot::kChangedDuringUpload)}));
    return false;
}

// What UploadFile sends: a small file packed in memory, else the copy in Temp.
using UploadSource = std::variant<PackedInMemory, PreparedUpload>;

// PrepareUploadFile's work for one upload, in memory when the file is small. nullopt as there.
std::optional<UploadSource> PrepareSource(ServerConnection& c, const UploadRequest& request) {
    if (request.size < 0 || request.size > kPackedInMemorySize) {
        auto prepared = PrepareUploadFile(c, request);
        if (!prepared) return std::nullopt;
        return UploadSource(std::move(*prepared));
    }
    auto local = LocalFilePath(c.identity.projectRoot, request.folder, request.name);
    if (!local) {
        LogNotFound(c, request.folder, request.name);
        return std::nullopt;
    }
    std::vector<std::uint8_t> content;
    const WholeRead read = ReadWhole(*local, static_cast<std::size_t>(kPackedInMemorySize), content);
    // Grown past the limit since the scan: taken as a larger file is.
    if (read == WholeRead::TooLarge) {
        auto prepared = PrepareUploadFile(c, request);
        if (!prepared) return std::nullopt;
        return UploadSource(std::move(*prepared));
    }
    if (read == WholeRead::Missing) {
        LogNotFound(c, request.folder, request.name);
        return std::nullopt;
    }
    LogPreparing(c, request.folder, request.name);
    if (read != WholeRead::Read) return std::nullopt;
    PackedInMemory packed;
    packed.digest = c.transfer.md5.HashBytes(content.data(), content.size());
    if (packed.digest.empty() || !PackSingleEntry("transfer.dat", content, packed.archive) ||
        !TakenAsScanned(c, request))
        return std::nullopt;
    return UploadSource(std::move(packed));
}

}  // namespace

std::optional<PreparedUpload> PrepareUploadFile(ServerConnection& c, const UploadRequest& request) {
    const std::string& folder = request.folder;
    const std::string& name = request.name;
    auto local = LocalFilePath(c.identity.projectRoot, folder, name);
    if (!local || !CFileNeu::FileExists(*local)) {
        LogNotFound(c, folder, name);
        return std::nullopt;
    }
    LogPreparing(c, folder, name);
    const std::string base = c.context.shared.BaseFolder();
    (void)CFileNeu::CreateFolderPath(TempPath(base, ""));
    const std::string unique = MakeUniqueName(request.slot);
    PreparedUpload prepared;
    prepared.zipName = unique + ".zip";
    prepared.zipPath = TempPath(base, prepared.zipName);
    const std::string& zipPath = prepared.zipPath;
    (void)CFileNeu::DeleteFileAt(zipPath);
    LocalWork work(c);
    prepared.digest = c.transfer.md5.HashFile(*local);
    if (prepared.digest.empty()) return std::nullopt;
    // Asked after the copy or the packing: what was taken is then the version the scan saw.
    const auto takenAsScanned = [&] {
        if (TakenAsScanned(c, request)) return true;
        (void)CFileNeu::DeleteFileAt(zipPath);
        return false;
    };
    if (request.size > kLargestPackedSize) {
        if (!CFileNeu::CopyFileTo(*local, zipPath, CFileNeu::CopyTarget::DeleteFirst) || !takenAsScanned())
            return std::nullopt;
        return prepared;
    }
    // Packed straight from the file: the archive is the copy that is sent, and a change while it
    // was written shows in the check after it, as it would after a copy taken first.
    CZipUtil zip;
    const bool packed = zip.SetArchive(zipPath) && zip.AddFile("transfer.dat", *local) && takenAsScanned();
    if (!packed) {
        (void)CFileNeu::DeleteFileAt(zipPath);
        return std::nullopt;
    }
    return prepared;
}

bool PrepareTransmitFile(ServerConnection& c, const std::string& folder, const std::string& name,
                         const std::string& digest, std::int64_t time, std::int64_t size,
                         TransmitRefusal& refused) {
    refused = TransmitRefusal::None;
    if (!c.session.connected.load() || !c.session.socket) return false;
    auto body = PrepareTransmitBody(folder, name, digest, time, size);
    if (!body || !WriteSealedLongFrame(c, command::kPrepareTransmitFile, LongFrameByte3::Zero, *body, TrailingZero::Masked,
                                       Filler::Random)) {
        LogLine(c, LogLevel::Warning, PrepareFailure(c, folder, name));
        return false;
    }
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "PrepareTransmitFile", .code = command::kPrepareTransmitFile,
                          .sendCount = kLongFrameSize, .replyCount = 7,
                          .timeoutMs = c.context.timing.prepareTransmitTimeoutMs}, received))
        return false;
    return TakeTransmitReply(c, received, folder, name, PrepareFailure(c, folder, name), refused);
}

SendBlockResult SendBlock(ServerConnection& c, const std::string& folder, const std::string& name,
                          const std::string& zipPath, std::size_t& sentCount) {
    sentCount = 0;
    if (!c.session.socket) return SendBlockResult::Failed;
    BlockChannel channel = ClientBlockChannel(c);
    ClientBlockExchanger exchanger(c, folder, name);
    return protocol::SendBlock(channel, exchanger, c.transfer.Upload(),
                               zipPath, sentCount);
}

UploadResult UploadFile(ServerConnection& c, const UploadRequest& request) {
    const std::string& folder = request.folder;
    const std::string& name = request.name;
    // Named from the start: packing a large file takes a while too.
    ProgressReport progress(c, name, TransferWay::Upload, request.slot, request.size, -1);
    std::optional<UploadSource> source = PrepareSource(c, request);
    if (!source) return UploadResult::Failed;
    PackedInMemory* inMemory = std::get_if<PackedInMemory>(&*source);
    const PreparedUpload* inTemp = std::get_if<PreparedUpload>(&*source);
    const std::string digest = inMemory ? inMemory->digest : inTemp->digest;
    const std::string zipPath = inTemp ? inTemp->zipPath : std::string();
    SharedValues& shared = c.context.shared;
    const Timing& t = c.context.timing;
    UploadResult result = UploadResult::Failed;
    TransmitRefusal refused = TransmitRefusal::None;
    if (!PrepareTransmitFile(c, folder, name, digest, request.time, request.size, refused)) {
        result = refused == TransmitRefusal::NoDiscSpace     ? UploadResult::NoDiscSpace
                 : refused == TransmitRefusal::NoWriteAccess ? UploadResult::Refused
                                                             : UploadResult::Failed;
    } else {
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s', %s: %s\\%s", {Msg(c, slot::kProject), c.identity.projectName,
                                                   Msg(c, slot::kFilePreparedStarting), folder, name}));
        const std::int64_t packedSize =
            inMemory ? static_cast<std::int64_t>(inMemory->archive.size()) : CFileNeu::GetFileLength(zipPath);
        if (packedSize >= 0) progress.SetTotal(packedSize);
        std::int64_t memoryPosition = 0;
        while (!shared.shutdown.IsSet()) {
            std::size_t sent = 0;
            SendBlockResult r = SendBlockResult::Failed;
            if (inMemory) {
                if (!c.session.socket) break;
                BlockChannel channel = ClientBlockChannel(c);
                ClientBlockExchanger exchanger(c, folder, name);
                r = protocol::SendBlock(channel, exchanger, inMemory->archive, memoryPosition, sent);
            } else {
                r = SendBlock(c, folder, name, zipPath, sent);
            }
            if (r == SendBlockResult::Failed) break;
            progress.Moved(inMemory ? memoryPosition : c.transfer.uploadFilePosition);
            if (r == SendBlockResult::End) {
                LogLine(c, LogLevel::Information,
                        FormatText("%s '%s': %s '%s\\%s'", {Msg(c, slot::kProject), c.identity.projectName,
                                                             Msg(c, slot::kFileTransmitted), folder, name}));
                result = UploadResult::Succeeded;
                break;
            }
        }
        c.transfer.CloseUpload();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(t.serverAvailableLimitMs);
        PollBackOff backOff(t.serverAvailableFirstPollMs, t.serverAvailablePollMs);
        // A server that has closed the connection will never become available again.
        while (c.session.connected.load() && c.session.socket && !c.session.socket->PeerHasClosed() &&
               !shared.shutdown.IsSet() && std::chrono::steady_clock::now() < deadline &&
               !ServerAvailable(c)) {
            shared.shutdown.WaitFor(backOff.Next());
        }
        DrainLateInput(c);
    }
    if (!zipPath.empty()) (void)CFileNeu::DeleteFileAt(zipPath);
    return result;
}

}  // namespace quillet::protocol
