#include "protocol/transfer_channel.h"

#include "protocol/connection_log.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"

namespace quillet::protocol {

BlockChannel ClientBlockChannel(ServerConnection& c) {
    const Timing& t = c.context.timing;
    const int header = c.context.shared.relayActive.load() ? 2 * t.blockHeaderTimeoutMs
                                                           : t.blockHeaderTimeoutMs;
    return BlockChannel{*c.session.socket,         c.session.cipher,  c.transfer.md5, c.session.filler,
                        c.session.sessionKey,      c.session.transmit, c.session.receive,
                        c.session.decrypted,       c.context.shared.shutdown,
                        c.context.messages, header, t.blockBusyLimitMs,
                        [&c](const std::string& text) { LogLine(c, LogLevel::Warning, text); }};
}

}  // namespace quillet::protocol
