#include "protocol/server_connection.h"

#include "protocol/keep_alive.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"

namespace quillet::protocol {

ServerConnection::ServerConnection(ProtocolContext ctx, NoticeSink* sink)
    : context(ctx), notices(sink) {}

ServerConnection::~ServerConnection() { TearDownConnection(*this); }

bool ServerConnection::ReplaceSocket() {
    // A keep-alive pass must not be using the old socket while it goes.
    platform::TimedMutexLock use(keepAlive.socketUse);
    session.socket = std::make_unique<CSocketClass>(context.timing, &context.shared.bandwidth);
    // A client that offers the fast path may carry batches on this socket; a plain server sees
    // the same bytes either way.
    session.socketReady = session.socket->CreateClient(session.announceFeatures != 0 ? KernelBuffers::SystemTuned
                                                                                    : KernelBuffers::Fixed);
    return session.socketReady;
}

}  // namespace quillet::protocol
