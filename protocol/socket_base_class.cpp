#include "protocol/socket_base_class.h"

namespace quillet::protocol {

void CSocketBaseClass::Close() {
    socket_.Shutdown();
    created_ = false;
    if (closeHandleAtOnce_) socket_.Close();
}

}  // namespace quillet::protocol
