#include "protocol/upload.h"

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
#include "shared/zip_util.h"

#include <chrono>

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

}  // namespace

std::optional<PreparedUpload> PrepareUploadFile(ServerConnection& c, const UploadRequest& request) {
    const std::string& folder = request.folder;
    const std::string& name = request.name;
    const std::function<bool()>& unchanged = request.unchanged;
    auto local = LocalFilePath(c.identity.projectRoot, folder, name);
    if (!local || !CFileNeu::FileExists(*local)) {
        LogLine(c, LogLevel::Warning,
                FormatText("%s '%s\\%s'", {Msg(c, slot::kFileNotFound), folder, name}));
        return std::nullopt;
    }
    LogLine(c, LogLevel::Information,
            FormatText("%s '%s', %s: %s\\%s", {Msg(c, slot::kProject), c.identity.projectName,
                                               Msg(c, slot::kPreparingFile), folder, name}));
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
        if (!unchanged || unchanged()) return true;
        (void)CFileNeu::DeleteFileAt(zipPath);
        LogLine(c, LogLevel::Warning,
                FormatText("%s '%s': '%s\\%s' %s", {Msg(c, slot::kProject), c.identity.projectName, folder, name,
                                                    Msg(c, added_slot::kChangedDuringUpload)}));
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
    const std::optional<PreparedUpload> prepared = PrepareUploadFile(c, request);
    if (!prepared) return UploadResult::Failed;
    const std::string& zipPath = prepared->zipPath;
    SharedValues& shared = c.context.shared;
    const Timing& t = c.context.timing;
    UploadResult result = UploadResult::Failed;
    TransmitRefusal refused = TransmitRefusal::None;
    if (!PrepareTransmitFile(c, folder, name, prepared->digest, request.time, request.size, refused)) {
        result = refused == TransmitRefusal::NoDiscSpace     ? UploadResult::NoDiscSpace
                 : refused == TransmitRefusal::NoWriteAccess ? UploadResult::Refused
                                                             : UploadResult::Failed;
    } else {
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s', %s: %s\\%s", {Msg(c, slot::kProject), c.identity.projectName,
                                                   Msg(c, slot::kFilePreparedStarting), folder, name}));
        const std::int64_t packedSize = CFileNeu::GetFileLength(zipPath);
        if (packedSize >= 0) progress.SetTotal(packedSize);
        while (!shared.shutdown.IsSet()) {
            std::size_t sent = 0;
            SendBlockResult r = SendBlock(c, folder, name, zipPath, sent);
            if (r == SendBlockResult::Failed) break;
            progress.Moved(c.transfer.uploadFilePosition);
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
    (void)CFileNeu::DeleteFileAt(zipPath);
    return result;
}

}  // namespace quillet::protocol
