#include "protocol/download.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/file_time.h"
#include "protocol/connect_route.h"
#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/keep_alive.h"
#include "protocol/late_input.h"
#include "protocol/message_slots.h"
#include "protocol/reply_parsers.h"
#include "protocol/sealed_request.h"
#include "protocol/server_connection.h"
#include "protocol/session_start.h"
#include "protocol/shared_values.h"
#include "protocol/text_format.h"
#include "protocol/timing.h"
#include "protocol/transfer_channel.h"
#include "protocol/transfer_paths.h"
#include "protocol/transfer_progress.h"
#include "protocol/wire_codes.h"
#include "shared/zip_util.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillet::protocol {
namespace {

std::string PrepareFailure(ServerConnection& c, const std::string& folder, const std::string& name) {
    return FormatText("%s '%s\\%s %s!", {Msg(c, slot::kPreparingFile), folder, name, Msg(c, slot::kFailed)});
}

// Writes content as a new file at path (whatever stood there is removed first); a partial file
// is removed again. noSpace tells whether a failure was a full disc.
bool WriteNewFile(const std::string& path, const std::vector<std::uint8_t>& content, bool& noSpace) {
    (void)platform::RemoveFile(path);
    platform::File f;
    const bool written = f.Open(path, platform::FileMode::CreateNew) && f.Write(content.data(), content.size());
    noSpace = !written && f.FoundNoSpace();
    if (written) return true;
    f.Close();
    (void)platform::RemoveFile(path);
    return false;
}

}  // namespace

bool PrepareReceiveFile(ServerConnection& c, const std::string& folder, const std::string& name,
                        DownloadWay way) {
    if (!c.session.connected.load() || !c.session.socket) return false;
    c.transfer.NewFileKey();
    const std::uint8_t wireRoute =
        way == DownloadWay::WebExchange ? route::kWebExchange : route::kThisConnection;
    auto body = PrepareReceiveBody(folder, name, wireRoute, c.transfer.fileKey);
    if (!body || !WriteSealedLongFrame(c, command::kPrepareReceiveFile, LongFrameByte3::LowByteOfLength, *body,
                                       TrailingZero::Unmasked, Filler::AsBefore)) {
        LogLine(c, LogLevel::Warning, PrepareFailure(c, folder, name));
        return false;
    }
    std::size_t received = 0;
    if (!ExchangeCommand(c, *c.session.socket,
                         {.name = "PrepareReceiveFile", .code = command::kPrepareReceiveFile,
                          .sendCount = kLongFrameSize, .replyCount = 7}, received)) {
        LogLine(c, LogLevel::Warning, PrepareFailure(c, folder, name));
        return false;
    }
    if (ReplyCode(c, received) == status::kOk) {
        c.reports.Succeeded(ReportKind::FilePreparation);
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s\\%s'", {Msg(c, slot::kPreparingFile), folder, name}));
        return true;
    }
    const std::string text = PrepareFailure(c, folder, name);
    LogLine(c, LogLevel::Warning, text);
    ErrorNoticeOnce(c, ReportKind::FilePreparation, text);
    return false;
}

bool FileReadyForTX(ServerConnection& c, FailureReport report) {
    if (!c.session.connected.load()) return false;
    std::size_t received = 0;
    if (!ExchangeFrame(c, frames::kFileReadyForTx,
                       {.name = "FileReadyForTX", .code = command::kFileReadyForTx,
                        .length = ReplyLength::FromHeader, .report = report}, received))
        return false;
    return TakeFileReady(c, received);
}

bool ReceiveBlock(ServerConnection& c, std::size_t& count) {
    count = 0;
    if (!c.session.socket || !c.session.connected.load()) return false;
    BlockChannel channel = ClientBlockChannel(c);
    std::span<const std::uint8_t> data;
    if (!protocol::ReceiveBlock(channel, data)) return false;
    count = data.size();
    return true;
}

bool TakeFileReady(ServerConnection& c, std::size_t received) {
    auto info = ParseFileReady(std::span<const std::uint8_t>(c.session.receive.data(), received),
                               ReadyMarker::ClientOnly);
    if (!info) return false;
    c.transfer.Ready(info->digest, info->exchangeName);
    return true;
}

namespace {

// The blocks of a file the server has said is ready.
bool ReceiveBlocks(ServerConnection& c, const std::string& name, std::int64_t size, const std::string& tempName,
                   ReceivedLine line, int slot, ProgressReport& progress, std::string* digest);

}  // namespace

bool ReceiveToTemp(ServerConnection& c, const std::string& name, std::int64_t size,
                   const std::string& tempName, ReceivedLine line, int slot, std::string* digest) {
    if (digest != nullptr) digest->clear();
    SharedValues& shared = c.context.shared;
    const Timing& t = c.context.timing;
    // Named while the server still packs it. Only a file too large to pack travels as it is, with a
    // length known before it arrives.
    ProgressReport progress(c, name, TransferWay::Download, slot, size, size > kLargestPackedSize ? size : -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(t.fileReadyLimitMs);
    bool ready = false;
    for (bool first = true; !ready; first = false) {
        // A server that has gone will never be ready: do not poll it for 90 minutes.
        if (shared.shutdown.IsSet() || std::chrono::steady_clock::now() > deadline || !c.session.socket ||
            c.session.socket->PeerHasClosed())
            return false;
        ready = FileReadyForTX(c, first ? FailureReport::Log : FailureReport::Silent);
    }
    return ReceiveBlocks(c, name, size, tempName, line, slot, progress, digest);
}

bool ReceiveReadyToTemp(ServerConnection& c, const std::string& name, std::int64_t size,
                        const std::string& tempName, ReceivedLine line, int slot, std::string* digest) {
    if (digest != nullptr) digest->clear();
    ProgressReport progress(c, name, TransferWay::Download, slot, size, size > kLargestPackedSize ? size : -1);
    return ReceiveBlocks(c, name, size, tempName, line, slot, progress, digest);
}

namespace {

bool ReceiveBlocks(ServerConnection& c, const std::string& name, std::int64_t size, const std::string& tempName,
                   ReceivedLine line, int slot, ProgressReport& progress, std::string* digest) {
    SharedValues& shared = c.context.shared;
    DrainLateInput(c);
    const std::string base = shared.BaseFolder();
    (void)platform::MakeFolderPath(TempPath(base, ""));
    const std::string zipPath = TempPath(base, tempName + ".zip");
    const std::string datPath = TempPath(base, tempName + ".dat");
    bool ok = false;
    const std::int64_t limit = TransferLimit(size);
    const std::uint64_t unpackedLimit = static_cast<std::uint64_t>(size < 0 ? kLargestServerList : size);
    // A small file arrives in memory; what the server sends is still bounded by the limit.
    const bool inMemory = size >= 0 && size <= kUnpackedInMemorySize;
    std::vector<std::uint8_t> packed;
    if (!inMemory && !c.transfer.file.Open(zipPath, CFileNeu::OpenFlags::CreateWrite)) {
        LogLine(c, LogLevel::Error, NoSpaceNamed(c, FormatText("%s '%s'", {Msg(c, slot::kCannotWriteTemp), zipPath}),
                                                 c.transfer.file.FoundNoSpace()));
    } else {
        bool complete = false;
        std::int64_t total = 0;
        BlockChannel channel = ClientBlockChannel(c);
        std::optional<BlocksAhead> ahead;
        if (PipelinedStartInForce(c)) ahead.emplace(channel);
        const auto next = [&](std::size_t& count) {
            if (!ahead) return ReceiveBlock(c, count);
            std::span<const std::uint8_t> data;
            count = 0;
            if (!ahead->Next(data)) return false;
            count = data.size();
            return true;
        };
        for (;;) {
            if (shared.shutdown.IsSet()) break;
            std::size_t count = 0;
            if (!next(count)) break;
            if (count == 0) {
                complete = true;
                break;
            }
            total += static_cast<std::int64_t>(count);
            if (total > limit) {
                // More than the list said: whatever the server sends, it is not that file.
                LogLine(c, LogLevel::Warning, Msg(c, slot::kRxFileTransmissionError));
                break;
            }
            const std::uint8_t* data = c.session.decrypted.data() + 1;
            if (inMemory) {
                packed.insert(packed.end(), data, data + count);
            } else if (!c.transfer.file.Write(data, count)) {
                LogLine(c, LogLevel::Error, NoSpaceNamed(c, FormatText("%s '%s'", {Msg(c, slot::kCannotWriteTemp), zipPath}),
                                                         c.transfer.file.FoundNoSpace()));
                break;
            }
            progress.Moved(total);
        }
        c.transfer.file.Close();
        // Requests still on the way would be read as the answers to the next ones.
        if (ahead && !shared.shutdown.IsSet() && !ahead->Finish()) {
            complete = false;
            if (c.session.socket) c.session.socket->Close();
        }
        if (complete && !shared.shutdown.IsSet()) {
            const std::string transferPath = TransferFilePath(base, c.identity.projectName, name, slot);
            bool unpacked = false;
            if (inMemory) {
                std::vector<std::uint8_t> content;
                unpacked = CZipUtil::ExtractBytes(packed, "transfer.dat", static_cast<std::size_t>(size), content);
                bool noSpace = false;
                ok = unpacked && WriteNewFile(transferPath, content, noSpace);
                if (unpacked && !ok)
                    LogLine(c, LogLevel::Error,
                            NoSpaceNamed(c, FormatText("%s '%s'", {Msg(c, slot::kCannotWriteTemp), transferPath}), noSpace));
                if (ok && digest != nullptr) *digest = c.transfer.md5.HashBytes(content.data(), content.size());
            } else {
                // Unpacking a large file is long local work too: the keep-alive thread holds the
                // session meanwhile.
                LocalWork work(c);
                (void)platform::RemoveFile(datPath);
                const bool extracted = size > kLargestPackedSize
                                           ? platform::RenameNoReplace(zipPath, datPath)
                                           : CZipUtil().ExtractFile(zipPath, "transfer.dat", datPath, unpackedLimit);
                (void)platform::RemoveFile(transferPath);
                ok = extracted && platform::RenameNoReplace(datPath, transferPath);
            }
            if (!ok && !(inMemory && unpacked)) {
                // Received whole but empty or not a package: nothing of it is kept.
                LogLine(c, LogLevel::Warning, Msg(c, slot::kRxFileTransmissionError));
                (void)platform::RemoveFile(datPath);
            }
            if (ok && line == ReceivedLine::Log)
                LogLine(c, LogLevel::Information,
                        FormatText("%s, %s '%s'", {Msg(c, slot::kFileReceived), Msg(c, slot::kProject),
                                                   c.identity.projectName}));
        }
    }
    if (!inMemory) (void)platform::RemoveFile(zipPath);
    return ok;
}

}  // namespace

bool DownloadFile(ServerConnection& c, const DownloadRequest& request) {
    const std::string& folder = request.folder;
    const std::string& name = request.name;
    const std::string& localName = request.LocalName();
    const std::int64_t size = request.size;
    const int slot = request.slot;
    const DownloadWay way = request.way;
    auto target = LocalFilePath(c.identity.projectRoot, folder, localName);
    if (!target) {
        // A folder or name that would leave the project root is never asked for.
        LogLine(c, LogLevel::Warning, PrepareFailure(c, folder, name));
        return false;
    }
    if (!PrepareReceiveFile(c, folder, name, way)) return false;
    LogLine(c, LogLevel::Information,
            FormatText("%s: %s\\%s", {Msg(c, slot::kFilePreparedStarting), folder, name}));
    const std::string unique = MakeUniqueName(slot);
    bool received = false;
    std::string digest;  // of the bytes written, when they were at hand
    if (way == DownloadWay::WebExchange)
        received = c.route != nullptr && c.route->DownloadViaExchange(c, name, size, slot);
    else
        received = ReceiveToTemp(c, name, size, unique, ReceivedLine::Omit, slot, &digest);
    if (!received) return false;
    const std::string transferPath =
        TransferFilePath(c.context.shared.BaseFolder(), c.identity.projectName, name, slot);
    if (digest.empty()) digest = c.transfer.md5.HashFile(transferPath);
    if (digest.empty() || digest != c.transfer.fileReadyDigest) {
        LogLine(c, LogLevel::Information, Msg(c, slot::kRxFileTransmissionError));
        (void)platform::RemoveFile(transferPath);
        return false;
    }
    return PlaceReceivedFile(c, folder, localName, transferPath, request.time, request.mayReplace);
}

bool PlaceReceivedFile(ServerConnection& c, const std::string& folder, const std::string& localName,
                       const std::string& transferPath, std::int64_t time, const std::function<bool()>& mayReplace) {
    const auto target = LocalFilePath(c.identity.projectRoot, folder, localName);
    if (!target || (mayReplace && !mayReplace())) {
        (void)platform::RemoveFile(transferPath);
        return false;
    }
    // The new version takes the name in one rename: the old one is never deleted first, so a
    // kill at any point leaves one of the two under the name. Its time is set before, so no scan
    // sees it with another.
    // Mostly the name is free: tried first, that costs no look at the target.
    const bool ok = platform::SetModifiedTime(transferPath, platform::UnixNanosFromFileTime(time)) &&
                    (platform::RenameNoReplace(transferPath, *target) ||
                     (platform::Exists(*target) && platform::RenameReplace(transferPath, *target)));
    if (ok)
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s', %s '%s\\%s' %s",
                           {Msg(c, slot::kProject), c.identity.projectName, Msg(c, slot::kFileReceived), folder, localName,
                            Msg(c, slot::kSuccess)}));
    else
        (void)platform::RemoveFile(transferPath);
    if (c.notices != nullptr) c.notices->PostInfoNotice(Msg(c, slot::kNewFilesReceived));
    return ok;
}

}  // namespace quillet::protocol
