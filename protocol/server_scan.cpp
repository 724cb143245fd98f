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

bool RescanServer(ServerConnection& c) {
    if (!c.connected.load() || !c.loggedIn.load()) return false;
    std::size_t received = 0;
    if (ExchangeFrame(c, frames::kRescanServer, "Rescan Server", command::kRescanServer, 7, received,
                      ReplyLength::Fixed, true) &&
        ReplyCode(c, received) == status::kOk) {
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s'", {Msg(c, slot::kNewScanStarted), c.projectName}));
        return true;
    }
    LogLine(c, LogLevel::Warning,
            FormatText("%s '%s'", {Msg(c, slot::kServerRescanFailed), c.projectName}));
    return false;
}

bool FolderDeltasInForce(const ServerConnection& c) {
    return c.peerAnswer && (c.peerAnswer->features & feature::kFolderDeltaList) != 0;
}

bool RescanServerDelta(ServerConnection& c, std::string_view baseKey) {
    if (!c.connected.load() || !c.loggedIn.load() || !FolderDeltasInForce(c)) return false;
    if (!baseKey.empty() && baseKey.size() != kDigestTextLength) return false;
    std::array<std::uint8_t, 5 + kDigestTextLength> frame{};
    const std::size_t length =
        BuildShortFrame(command::kRescanServerDelta,
                        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(baseKey.data()), baseKey.size()),
                        frame);
    std::size_t received = 0;
    if (length != 0 &&
        ExchangeFrame(c, std::span<const std::uint8_t>(frame.data(), length), "Rescan Server Delta",
                      command::kRescanServerDelta, 7, received, ReplyLength::Fixed, true) &&
        ReplyCode(c, received) == status::kOk) {
        LogLine(c, LogLevel::Information,
                FormatText("%s '%s'", {Msg(c, slot::kNewScanStarted), c.projectName}));
        return true;
    }
    LogLine(c, LogLevel::Warning,
            FormatText("%s '%s'", {Msg(c, slot::kServerRescanFailed), c.projectName}));
    return false;
}

bool RescanServerDone(ServerConnection& c) {
    if (!c.connected.load() || !c.loggedIn.load()) return false;
    std::size_t received = 0;
    return ExchangeFrame(c, frames::kRescanServerDone, "Rescan Server Done", command::kRescanServerDone, 7, received,
                         ReplyLength::Fixed, false) &&
           ReplyCode(c, received) == status::kDone;
}

bool PrepareXMLFile(ServerConnection& c) {
    if (!c.connected.load()) return false;
    std::size_t received = 0;
    if (ExchangeFrame(c, frames::kPrepareXmlFile, "PrepareXMLFile", command::kPrepareXmlFile, 7, received,
                      ReplyLength::Fixed, true) &&
        ReplyCode(c, received) == status::kOk) {
        c.once.serverXml = false;
        LogLine(c, LogLevel::Information, Msg(c, slot::kPreparingServerXml));
        return true;
    }
    const std::string text =
        FormatText("%s %s!", {Msg(c, slot::kPreparingServerXml), Msg(c, slot::kFailed)});
    LogLine(c, LogLevel::Warning, text);
    BalloonErrorOnce(c, c.once.serverXml, text);
    return false;
}

int GetDiscSpace(ServerConnection& c) {
    std::size_t received = 0;
    if (!ExchangeFrame(c, frames::kGetDiscSpace, "GetDiscSpace", command::kGetDiscSpace, 6, received,
                       ReplyLength::Fixed, true) ||
        c.receive[3] != 1)
        return 100;
    return c.receive[4];
}

bool ServerAvailable(ServerConnection& c) {
    if (!c.connected.load()) return false;
    std::size_t received = 0;
    return ExchangeFrame(c, frames::kServerAvailable, "ServerAvailable", command::kServerAvailable, 7, received,
                         ReplyLength::Fixed, false) &&
           ReplyCode(c, received) == status::kAcknowledged;
}

}  // namespace quillet::protocol
