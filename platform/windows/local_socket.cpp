#include "platform/local_socket.h"

// The control socket of a running client is a Unix-domain socket with the peer's user id from the
// kernel; Windows gives neither to a program built with mingw. Every call fails, so a Windows
// client runs without it (it says so), and --status reads the state file.

namespace quillet::platform {

std::uint32_t CurrentUserId() { return 0; }

bool BecomeUser(std::uint32_t) { return false; }

std::size_t LocalSocketPathLimit() { return 0; }

LocalStream::~LocalStream() = default;

std::unique_ptr<LocalStream> LocalStream::Connect(const std::string&, int) { return nullptr; }

bool LocalStream::Pair(std::unique_ptr<LocalStream>&, std::unique_ptr<LocalStream>&) { return false; }

std::optional<std::uint32_t> LocalStream::PeerUserId() const { return std::nullopt; }

bool LocalStream::SendAll(const void*, std::size_t, int) { return false; }

bool LocalStream::ReceiveExactly(void*, std::size_t, int) { return false; }

void LocalStream::Shutdown() {}

LocalListener::~LocalListener() = default;

std::unique_ptr<LocalListener> LocalListener::Listen(const std::string&, std::string& error) {
    error = "no control socket on Windows";
    return nullptr;
}

std::unique_ptr<LocalStream> LocalListener::Accept(int) { return nullptr; }

void LocalListener::Interrupt() {}

}  // namespace quillet::platform
