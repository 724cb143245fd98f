#pragma once
// The web service's TLS set-up: certificate and key, TLS 1.2 with forward-secret key exchange and
// authenticated encryption only (TLS 1.3 offers nothing else), and the way OpenSSL reaches a
// connection's socket (through platform::TcpSocket, so that a peer that vanishes fails a send
// instead of raising a signal). Shared read-only by every connection once made.

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace quillet::web {

class TlsContext {
public:
    TlsContext() = default;
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Loads the PEM certificate (chain) and private key; false with error set when it cannot.
    [[nodiscard]] bool Load(const std::string& certificate, const std::string& privateKey, std::string& error);
    [[nodiscard]] SSL_CTX* Context() const { return context_; }
    [[nodiscard]] const BIO_METHOD* SocketMethod() const { return socketMethod_; }

private:
    SSL_CTX* context_ = nullptr;
    BIO_METHOD* socketMethod_ = nullptr;
};

}  // namespace quillet::web
