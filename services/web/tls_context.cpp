#include "services/web/tls_context.h"

#include "platform/socket.h"

#include <openssl/bio.h>

namespace quillet::web {
namespace {

platform::TcpSocket& SocketOf(BIO* bio) { return *static_cast<platform::TcpSocket*>(BIO_get_data(bio)); }

int SocketWrite(BIO* bio, const char* data, std::size_t length, std::size_t* written) {
    BIO_clear_retry_flags(bio);
    const platform::IoResult r = SocketOf(bio).Send(data, length);
    if (r.kind == platform::IoResult::Kind::Done) {
        *written = r.count;
        return 1;
    }
    if (r.kind == platform::IoResult::Kind::WouldBlock) BIO_set_retry_write(bio);
    return 0;
}

int SocketRead(BIO* bio, char* data, std::size_t length, std::size_t* read) {
    BIO_clear_retry_flags(bio);
    const platform::IoResult r = SocketOf(bio).Receive(data, length);
    if (r.kind == platform::IoResult::Kind::Done) {
        *read = r.count;
        return 1;
    }
    if (r.kind == platform::IoResult::Kind::WouldBlock) BIO_set_retry_read(bio);
    return 0;  // the end of the stream or a failure
}

long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

int SocketCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

int SocketDestroy(BIO*) { return 1; }  // the socket belongs to the connection, not to the BIO

}  // namespace

TlsContext::~TlsContext() {
    SSL_CTX_free(context_);
    BIO_meth_free(socketMethod_);
}

bool TlsContext::Load(const std::string& certificate, const std::string& privateKey, std::string& error) {
    context_ = SSL_CTX_new(TLS_server_method());
    socketMethod_ = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quillet socket");
    if (context_ == nullptr || socketMethod_ == nullptr || BIO_meth_set_write_ex(socketMethod_, SocketWrite) != 1 ||
        BIO_meth_set_read_ex(socketMethod_, SocketRead) != 1 || BIO_meth_set_ctrl(socketMethod_, SocketControl) != 1 ||
        BIO_meth_set_create(socketMethod_, SocketCreate) != 1 || BIO_meth_set_destroy(socketMethod_, SocketDestroy) != 1) {
        error = "cannot set up TLS";
        return false;
    }
    if (SSL_CTX_use_certificate_chain_file(context_, certificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context_, privateKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context_) != 1) {
        error = "cannot load certificate '" + certificate + "' and key '" + privateKey + "'";
        return false;
    }
    if (SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context_, "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!eNULL") != 1) {
        error = "cannot restrict the TLS versions and ciphers";
        return false;
    }
    SSL_CTX_set_options(context_, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    return true;
}

}  // namespace quillet::web
