#pragma once
// CSocketBaseClass: the owned TCP socket with its last error and its created / handle-open state.
// Used only as an IPv4 client; one thread at a time.

#include "platform/socket.h"

#include <cstdint>

namespace quillet::protocol {

// Internal last-error codes (system error numbers are stored as they are).
inline constexpr int kErrorNotCreated = 1;
inline constexpr int kErrorNoPeer = 2;
inline constexpr int kErrorNotConnected = 3;
inline constexpr int kErrorStopped = 4;  // the process stops while a transfer waits for its budget

class CSocketBaseClass {
public:
    CSocketBaseClass() = default;
    virtual ~CSocketBaseClass() = default;  // the platform socket releases the handle
    CSocketBaseClass(const CSocketBaseClass&) = delete;
    CSocketBaseClass& operator=(const CSocketBaseClass&) = delete;

    [[nodiscard]] int LastError() const { return lastError_; }
    // Shuts the connection down; the handle stays open until destruction (or at once when
    // closeHandleAtOnce, the server-remote program's way).
    virtual void Close();
    void SetCloseHandleAtOnce(bool atOnce) { closeHandleAtOnce_ = atOnce; }

protected:
    platform::TcpSocket socket_;
    int lastError_ = 0;
    bool created_ = false;
    bool handleOpen_ = false;
    bool closeHandleAtOnce_ = false;
};

}  // namespace quillet::protocol
