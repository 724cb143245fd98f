#include "protocol/late_input.h"

#include "protocol/frames.h"
#include "protocol/server_connection.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"

namespace quillet::protocol {

void DrainLateInput(ServerConnection& c) {
    if (!c.session.socket) return;
    CSocketClass& socket = *c.session.socket;
    const bool mayBeLate = socket.ShortReceives() != c.transfer.shortReceivesAtLastDrain;
    const int waitMs = mayBeLate ? c.context.timing.lateInputDrainMs : 0;
    while (!c.context.shared.shutdown.IsSet() &&
           socket.ReceiveTimed(c.session.receive.data(), kFrameBufferSize, waitMs) > 0) {
    }
    c.transfer.shortReceivesAtLastDrain = socket.ShortReceives();
}

}  // namespace quillet::protocol
