#include "protocol/session_state.h"

#include "platform/random.h"

namespace quillet::protocol {

void SessionState::ForgetSessionKey() { platform::FillRandom(sessionKey.data(), sessionKey.size()); }

void SessionState::DropSocket() {
    if (socket) socket->Close();
    socket.reset();
    socketReady = false;
    connected.store(false);
    loggedIn.store(false);
}

}  // namespace quillet::protocol
