#include "protocol/relay_route.h"

#include "protocol/connect_to_server.h"
#include "protocol/connection_log.h"
#include "protocol/machine_identifier.h"
#include "protocol/message_slots.h"
#include "protocol/relay_failure_text.h"
#include "protocol/server_address_rule.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "protocol/web_exchange.h"
#include "protocol/web_paths.h"
#include "shared/site_settings.h"

namespace quillet::protocol {

void ResolveServerAddress(const WebClient& web, const SiteSettings& site, const std::string& configured,
                          std::string& resolved) {
    const auto label = DynamicHostLabel(configured, DomainSuffix(site.vendorDomain));
    if (!label) {
        resolved = configured;
        return;
    }
    std::string raw, body;
    if (web.WebGetBody(DynamicLookupUrl(site.webServiceUrl, *label), raw, body)) resolved = body;
}

std::uint16_t ParseRelayPort(const std::string& text) {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
        if (value > 65535) return 0;
        ++digits;
    }
    return digits == 0 ? 0 : static_cast<std::uint16_t>(value);
}

RelayRoute::RelayRoute(const SiteSettings& site, SharedValues& shared, std::string identifier,
                       std::string configuredServerAddress)
    : site_(site), shared_(shared), identifier_(std::move(identifier)),
      configured_(std::move(configuredServerAddress)), web_(site) {}

void RelayRoute::LookUpRelay() {
    {
        platform::MutexLock lock(mutex_);
        relayAddress_.clear();
        relayPort_ = 0;
    }
    std::string raw, address;
    if (!web_.WebGetBody(RelayAddressUrl(site_.relayDirectoryUrl, identifier_), raw, address)) return;
    {
        platform::MutexLock lock(mutex_);
        relayAddress_ = address;
    }
    std::string portText;
    if (web_.WebGetBody(RelayPortUrl(site_.relayDirectoryUrl, identifier_), raw, portText) && !portText.empty()) {
        platform::MutexLock lock(mutex_);
        relayPort_ = ParseRelayPort(portText);
    }
}

std::string RelayRoute::RelayAddress() const {
    platform::MutexLock lock(mutex_);
    return relayAddress_;
}

std::uint16_t RelayRoute::RelayPort() const {
    platform::MutexLock lock(mutex_);
    return relayPort_;
}

bool RelayRoute::ConnectViaRelay(ServerConnection& c, CSocketClass& socket, const ProjectLink& project,
                                 SessionRole role) {
    if (RelayAddress().empty() || RelayPort() == 0) LookUpRelay();
    const std::string address = RelayAddress();
    const std::uint16_t port = RelayPort();
    const bool resolved = !address.empty() && port != 0;
    if (!resolved) LogLine(c, LogLevel::Warning, Msg(c, slot::kRelayFailedToResolve));
    // The cause the session failure names; without a relay from the directory, that is the cause
    // whatever the connect said.
    auto fail = [&](std::string cause) {
        c.reports.SetRelayFailure(resolved ? std::move(cause) : Msg(c, slot::kRelayFailedToResolve));
        return false;
    };
    const MessageTable& m = c.context.messages;
    if (!socket.ConnectTo(address, port)) {
        if (role == SessionRole::Main) LogLine(c, LogLevel::Warning, Msg(c, slot::kFailedToConnectToRelay));
        return fail(RelayUnreachableText(m, address, port, socket.LastError()));
    }
    // Each of the exchange's tries waits this long; the time-out doubles while the relay is active.
    const int waitedMs = c.context.timing.replyTimeoutMs * (c.context.shared.relayActive.load() ? 2 : 1);
    const FailureReport report = role == SessionRole::Extra ? FailureReport::Silent : FailureReport::Log;
    RelayAnswer answer = SendMachineIdentifier(c, socket, identifier_, report);
    if (answer == RelayAnswer::Accepted) return true;
    if (role == SessionRole::Extra) return fail(RelayAnswerText(m, address, port, answer, waitedMs));
    // The relay has dropped this socket: the user-interface thread makes a fresh one. A relay that
    // did not answer in time, or answered with something else, would only do so again: its cause
    // is known, and another wait would tell nothing new.
    if (answer == RelayAnswer::Closed && project.record != nullptr && project.socketHandOver != nullptr &&
        c.notices != nullptr) {
        const Timing& t = c.context.timing;
        project.socketHandOver->store(false);
        c.notices->PostRecreateSocket(project.record);
        for (int polls = 0; polls < t.socketHandOverPolls && !project.socketHandOver->load(); ++polls)
            if (shared_.shutdown.WaitFor(t.socketHandOverPollMs)) break;
        if (project.socketHandOver->load() && c.session.socket) {
            CSocketClass& fresh = *c.session.socket;
            if (!BindSourceAddress(c, fresh, role) || !fresh.ConnectTo(address, port)) {
                LogLine(c, LogLevel::Warning, Msg(c, slot::kFailedToConnectToRelay));
                return fail(RelayUnreachableText(m, address, port, fresh.LastError()));
            }
            answer = SendMachineIdentifier(c, fresh, identifier_, FailureReport::Log);
            if (answer == RelayAnswer::Accepted) return true;
        }
    }
    LogLine(c, LogLevel::Warning, Msg(c, slot::kUnableToSendMachineIdentifier));
    return fail(RelayAnswerText(m, address, port, answer, waitedMs));
}

void RelayRoute::ResolveServerAddress() {
    std::string resolved = shared_.ServerAddress();
    protocol::ResolveServerAddress(web_, site_, configured_, resolved);
    shared_.SetServerAddress(resolved);
}

bool RelayRoute::DownloadViaExchange(ServerConnection& c, const std::string& name, std::int64_t size, int slot) {
    return protocol::DownloadViaExchange(c, ExchangeSite{web_, site_.webServiceUrl, identifier_}, name, size, slot);
}

UploadResult RelayRoute::UploadViaExchange(ServerConnection& c, const std::string& folder, const std::string& name,
                                           std::int64_t time, std::int64_t size,
                                           const std::function<bool()>& unchanged) {
    return protocol::UploadViaExchange(c, ExchangeSite{web_, site_.webServiceUrl, identifier_}, folder, name, time,
                                       size, unchanged);
}

}  // namespace quillet::protocol
