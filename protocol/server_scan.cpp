#include "protocol/server_scan.h"

#include "protocol/connection_log.h"
#include "protocol/exchange_command.h"
#include "protocol/frames.h"
#include "protocol/message_slots.h"
#include "protocol/server_connection.h"
#include "protocol/text_format.h"
#include "protocol/wire_codes.h"

#include <array>
#include <span>

namespace quillet::protocol {

namespace {

// Sends a rescan request (the plain one or the delta one) and logs whether it was taken.
bool StartRescan(ServerConnection& c, std::span<const std::uint8_t> frame, const char* name, std::uint8_t code) {
    std::size_t received = 0;
    const bool answered = ExchangeFrame(c, frame, {.name = name, .code = code, .replyCount = 7}, received);
    return TakeRescanReply(c, answered, received);
}

}  // namespace

bool TakeRescanReply(ServerConnection& c, bool answered, std::size_t received) {
    if (answered && ReplyCode(c, received) == status::kOk) {
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s'", {Msg(c, slot::kNewScanStarted), c.identity.projectName}));
        return true;
    }
    LogLine(c, LogLevel::Warning,
            FormatText("%s '%s'", {Msg(c, slot::kServerRescanFailed), c.identity.projectName}));
    return false;
}

std::size_t RescanDeltaFrame(std::string_view baseKey, std::span<std::uint8_t, 5 + kDigestTextLength> frame) {
    if (!baseKey.empty() && baseKey.size() != kDigestTextLength) return 0;
    return BuildShortFrame(
        command::kRescanServerDelta,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(baseKey.data()), baseKey.size()), frame);
}

bool RescanServer(ServerConnection& c) {
    if (!c.session.connected.load() || !c.session.loggedIn.load()) return false;
    return StartRescan(c, frames::kRescanServer, "Rescan Server", command::kRescanServer);
}

bool FolderDeltasInForce(const ServerConnection& c) {
    return c.session.peerAnswer && (c.session.peerAnswer->features & feature::kFolderDeltaList) != 0;
}

bool EmptyAndDotFilesInForce(const ServerConnection& c) {
    return c.session.peerAnswer && (c.session.peerAnswer->features & feature::kEmptyAndDotFiles) != 0;
}

bool RescanServerDelta(ServerConnection& c, std::string_view baseKey) {
    if (!c.session.connected.load() || !c.session.loggedIn.load() || !FolderDeltasInForce(c)) return false;
    std::array<std::uint8_t, 5 + kDigestTextLength> frame{};
    const std::size_t length = RescanDeltaFrame(baseKey, frame);
    return length != 0 && StartRescan(c, std::span<const std::uint8_t>(frame.data(), length), "Rescan Server Delta",
                                      command::kRescanServerDelta);
}

bool RescanServerDone(ServerConnection& c) {
    if (!c.session.connected.load() || !c.session.loggedIn.load()) return false;
    std::size_t received = 0;
    return ExchangeFrame(c, frames::kRescanServerDone,
                         {.name = "Rescan Server Done", .code = command::kRescanServerDone, .replyCount = 7,
                          .report = FailureReport::Silent}, received) &&
           ReplyCode(c, received) == status::kDone;
}

bool PrepareXMLFile(ServerConnection& c) {
    if (!c.session.connected.load()) return false;
    std::size_t received = 0;
    const bool answered = ExchangeFrame(
        c, frames::kPrepareXmlFile, {.name = "PrepareXMLFile", .code = command::kPrepareXmlFile, .replyCount = 7},
        received);
    return TakePrepareXmlReply(c, answered, received);
}

bool TakePrepareXmlReply(ServerConnection& c, bool answered, std::size_t received) {
    if (answered && ReplyCode(c, received) == status::kOk) {
        c.reports.Succeeded(ReportKind::ServerXml);
        LogLine(c, LogLevel::Information, Msg(c, slot::kPreparingServerXml));
        return true;
    }
    const std::string text =
        FormatText("%s %s!", {Msg(c, slot::kPreparingServerXml), Msg(c, slot::kFailed)});
    LogLine(c, LogLevel::Warning, text);
    ErrorNoticeOnce(c, ReportKind::ServerXml, text);
    return false;
}

int GetDiscSpace(ServerConnection& c) {
    std::size_t received = 0;
    return TakeDiscSpaceReply(
        c, ExchangeFrame(c, frames::kGetDiscSpace,
                         {.name = "GetDiscSpace", .code = command::kGetDiscSpace, .replyCount = 6}, received));
}

int TakeDiscSpaceReply(const ServerConnection& c, bool answered) {
    if (!answered || c.session.receive[3] != 1) return 100;
    return c.session.receive[4];
}

bool ServerAvailable(ServerConnection& c) {
    if (!c.session.connected.load()) return false;
    std::size_t received = 0;
    return ExchangeFrame(c, frames::kServerAvailable,
                         {.name = "ServerAvailable", .code = command::kServerAvailable, .replyCount = 7,
                          .report = FailureReport::Silent}, received) &&
           ReplyCode(c, received) == status::kAcknowledged;
}

}  // namespace quillet::protocol
