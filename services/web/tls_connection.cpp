#include "services/web/tls_connection.h"

#include <openssl/err.h>

#include <algorithm>
#include <climits>

namespace quillet::web {
namespace {

// How often a wait looks at the stop flag.
constexpr int kStopPollMs = 200;

int MsLeft(TlsConnection::Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TlsConnection::Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

TlsConnection::Clock::time_point After(int ms) {
    return TlsConnection::Clock::now() + std::chrono::milliseconds(std::max(0, ms));
}

int Piece(std::size_t length) { return static_cast<int>(std::min<std::size_t>(length, INT_MAX)); }

}  // namespace

TlsConnection::TlsConnection(const TlsContext& context, platform::TcpSocket& socket, const std::atomic<bool>& stopping)
    : socket_(socket), stopping_(stopping) {
    ssl_ = SSL_new(context.Context());
    BIO* bio = BIO_new(context.SocketMethod());
    if (ssl_ == nullptr || bio == nullptr) {
        BIO_free(bio);
        SSL_free(ssl_);
        ssl_ = nullptr;
        return;
    }
    BIO_set_data(bio, &socket_);
    SSL_set_bio(ssl_, bio, bio);  // one reference, taken by the session
}

TlsConnection::~TlsConnection() {
    if (ssl_ == nullptr) return;
    // One try, without waiting: a peer that does not read gets no more time.
    if (clean_) (void)SSL_shutdown(ssl_);
    SSL_free(ssl_);
}

bool TlsConnection::Wait(Direction direction, Clock::time_point deadline) {
    while (!stopping_.load()) {
        const int left = MsLeft(deadline);
        if (left == 0) return false;
        const int step = std::min(left, kStopPollMs);
        const bool ready =
            direction == Direction::Write ? socket_.WaitWritable(step) : socket_.WaitReadable(step);
        if (ready) return true;
    }
    return false;
}

template <typename Call>
int TlsConnection::Drive(Call call, Clock::time_point deadline) {
    if (ssl_ == nullptr) return -1;
    for (;;) {
        ERR_clear_error();
        const int r = call();
        if (r > 0) return r;
        const int error = SSL_get_error(ssl_, r);
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return -1;
        if (!Wait(error == SSL_ERROR_WANT_WRITE ? Direction::Write : Direction::Read, deadline)) return -1;
    }
}

bool TlsConnection::Accept(Clock::time_point deadline) { return Drive([this] { return SSL_accept(ssl_); }, deadline) > 0; }

std::ptrdiff_t TlsConnection::Read(void* data, std::size_t length, int timeoutMs) {
    if (length == 0) return 0;
    return Drive([&] { return SSL_read(ssl_, data, Piece(length)); }, After(timeoutMs));
}

std::ptrdiff_t TlsConnection::Write(const void* data, std::size_t length, int timeoutMs) {
    if (length == 0) return 0;
    const int r = Drive([&] { return SSL_write(ssl_, data, Piece(length)); }, After(timeoutMs));
    return r > 0 ? r : -1;
}

bool TlsConnection::WaitReadable(int timeoutMs) {
    if (ssl_ == nullptr) return false;
    return SSL_pending(ssl_) > 0 || Wait(Direction::Read, After(timeoutMs));
}

bool TlsConnection::WaitWritable(int timeoutMs) {
    return ssl_ != nullptr && Wait(Direction::Write, After(timeoutMs));
}

}  // namespace quillet::web
