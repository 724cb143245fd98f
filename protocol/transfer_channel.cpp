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
    return BlockChannel{*c.socket,         c.cipher,  c.transfer.md5, c.filler,
                        c.sessionKey,      c.transmit, c.receive,
                        c.decrypted,       c.context.shared.shutdown,
                        c.context.messages, header, t.blockBusyLimitMs,
                        [&c](const std::string& text) { LogLine(c, LogLevel::Warning, text); }};
}

}  // namespace quillet::protocol
