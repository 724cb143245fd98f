#include "client/control/serving_connection.h"

#include "platform/local_socket.h"

namespace quillet::control {

bool ServingConnection::Begin(platform::LocalStream& stream, const std::atomic<bool>& stop) {
    platform::MutexLock lock(mutex_);
    if (stop.load()) return false;
    stream_ = &stream;
    return true;
}

void ServingConnection::End() {
    platform::MutexLock lock(mutex_);
    stream_ = nullptr;
    call_.reset();
}

void ServingConnection::Hold(std::shared_ptr<ControlCall> call) {
    platform::MutexLock lock(mutex_);
    call_ = std::move(call);
}

void ServingConnection::Drop() {
    platform::MutexLock lock(mutex_);
    call_.reset();
}

void ServingConnection::Stop() {
    platform::MutexLock lock(mutex_);
    if (call_) call_->Abandon();
    if (stream_ != nullptr) stream_->Shutdown();
}

}  // namespace quillet::control
