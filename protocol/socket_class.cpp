#include "protocol/socket_class.h"

#include "platform/wake_event.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace quillet::protocol {
namespace {
using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}
}  // namespace

CSocketClass::CSocketClass(const Timing& timing, BandwidthLimits* limits)
    : limits_(limits), connectTimeoutMs_(timing.connectTimeoutMs), sendStallMs_(timing.sendStallMs) {}

bool CSocketClass::CreateClient(KernelBuffers buffers) {
    peerPort_ = 0;
    if (!created_) {
        // A used and closed object keeps its handle: it must be replaced, not re-created.
        if (handleOpen_) return false;
        if (!socket_.Create()) {
            lastError_ = socket_.LastSystemError();
            created_ = false;
            connected_ = false;
            return false;
        }
        created_ = true;
        handleOpen_ = true;
        connected_ = false;
    }
    if (buffers == KernelBuffers::SystemTuned) return true;
    bool sized = socket_.SetBufferSizes(kKernelBufferSize, kKernelBufferSize);
    if (!sized) lastError_ = socket_.LastSystemError();
    return sized;
}

bool CSocketClass::BindSource(const std::string& address) {
    if (!created_) {
        lastError_ = kErrorNotCreated;
        return false;
    }
    if (socket_.BindLocal(address)) return true;
    lastError_ = socket_.LastSystemError();
    return false;
}

bool CSocketClass::ConnectTo(const std::string& host, std::uint16_t port) {
    if (!created_) {
        lastError_ = kErrorNotCreated;
        return false;
    }
    if (connected_) return true;
    if (!socket_.StartConnect(host, port) || !socket_.WaitConnected(connectTimeoutMs_)) {
        lastError_ = socket_.LastSystemError();
        return false;
    }
    peerPort_ = port;
    connected_ = true;
    return true;
}

bool CSocketClass::SendAll(const std::uint8_t* data, std::size_t count) {
    if (!created_) {
        lastError_ = kErrorNotCreated;
        return false;
    }
    if (!connected_) {
        lastError_ = kErrorNotConnected;
        return false;
    }
    std::size_t sent = 0;
    while (sent < count) {
        const std::size_t granted = limits_ ? limits_->upload.Take(count - sent) : count - sent;
        if (granted == 0) {
            lastError_ = kErrorStopped;
            return false;
        }
        platform::IoResult r = socket_.Send(data + sent, granted);
        const std::size_t moved = r.kind == platform::IoResult::Kind::Done ? r.count : 0;
        if (limits_) limits_->upload.GiveBack(granted - moved);
        if (r.kind == platform::IoResult::Kind::Done) {
            sent += r.count;
            continue;
        }
        if (r.kind == platform::IoResult::Kind::WouldBlock && socket_.WaitWritable(sendStallMs_))
            continue;
        lastError_ = r.kind == platform::IoResult::Kind::Failed ? r.error : socket_.LastSystemError();
        if (platform::ConnectionLost(lastError_)) peerClosed_ = true;
        return false;
    }
    return true;
}

std::size_t CSocketClass::ReceiveTimed(std::uint8_t* destination, std::size_t count,
                                       int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    std::size_t collected = 0;
    while (collected < count) {
        std::size_t granted = count - collected;
        if (limits_ && timeoutMs > 0) {
            const auto askedAt = Clock::now();
            granted = limits_->download.Take(granted);
            if (granted == 0) {
                lastError_ = kErrorStopped;
                break;
            }
            deadline += Clock::now() - askedAt;  // our own wait, not the peer's lateness
        }
        platform::IoResult r = socket_.Receive(destination + collected, granted);
        if (limits_) {
            const std::size_t moved = r.kind == platform::IoResult::Kind::Done ? r.count : 0;
            if (timeoutMs > 0) limits_->download.GiveBack(granted - moved);
            else limits_->download.Charge(moved);
        }
        if (r.kind == platform::IoResult::Kind::Done) {
            // Even with time-out 0 this pass takes everything the kernel already holds.
            collected += r.count;
            continue;
        }
        if (r.kind == platform::IoResult::Kind::PeerClosed) {
            peerClosed_ = true;  // nothing more will come
            break;
        }
        if (r.kind == platform::IoResult::Kind::Failed) {
            lastError_ = r.error;
            if (platform::ConnectionLost(r.error)) peerClosed_ = true;
            break;
        }
        if (timeoutMs == 0) break;
        const int left = MsLeft(deadline);
        if (left == 0 || !socket_.WaitReadable(left)) break;
    }
    if (timeoutMs > 0 && collected < count) ++shortReceives_;
    return collected;
}

void CSocketClass::WaitForInputOr(const platform::WakeEvent& wake, int timeoutMs) {
    platform::WaitForInputOr(socket_, wake, timeoutMs);
}

void CSocketClass::Close() {
    CSocketBaseClass::Close();
    connected_ = false;
}

}  // namespace quillet::protocol
