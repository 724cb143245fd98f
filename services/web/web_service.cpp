#include "services/web/web_service.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "services/web/exchange_store.h"
#include "services/web/newest_first_queue.h"
#include "services/web/web_answers.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quillet::web {
namespace {

constexpr int kSweepEveryMs = 60000;
constexpr int kStopPollMs = 200;
constexpr std::size_t kFetchPiece = 64 * 1024;

void Answer(httplib::Response& res, const std::string& text) { res.set_content(BodyPage(text), "text/html"); }

void NotFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("<html><body><h1>Not Found</h1></body></html>", "text/html");
}

}  // namespace

struct WebService::Impl {
    WebConfig config;
    std::string mask;
    ExchangeStore store;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listenThread;
    std::thread sweepThread;
    std::atomic<bool> stopping{false};
    std::uint16_t port = 0;
    std::mutex storing;  // the quota check and the rename of a finished upload, together

    Impl(WebConfig c, std::string m)
        : config(std::move(c)), mask(std::move(m)), store(config.dataFolder + "/exchange") {}

    void Routes();
    void Upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void Fetch(const httplib::Request& req, httplib::Response& res);
    void Sweep();
};

void WebService::Impl::Routes() {
    httplib::SSLServer& s = *server;
    s.Get("/dns/getdns.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto address = HostAddress(config, req.get_param_value("id"));
        if (address) Answer(res, *address);
        else NotFound(res);
    });
    s.Get("/dns/clientgetrelayserver.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto relay = RelayFor(config, req.get_param_value("id"));
        if (relay) Answer(res, relay->address);
        else NotFound(res);
    });
    s.Get("/dns/clientgetrelayport.php", [this](const httplib::Request& req, httplib::Response& res) {
        auto relay = RelayFor(config, req.get_param_value("id"));
        if (relay) Answer(res, relay->port);
        else NotFound(res);
    });
    s.Get("/helper/getappversion.php",
          [this](const httplib::Request&, httplib::Response& res) { Answer(res, config.appVersion); });
    s.Get("/dns/getinternalip.php", [this](const httplib::Request&, httplib::Response& res) {
        const std::string list = DiscoveryList(config, mask);
        if (list.empty()) NotFound(res);
        else Answer(res, list);
    });
    s.Get("/secret/getemail.php", [this](const httplib::Request& req, httplib::Response& res) {
        Answer(res, EmailFor(config, req.get_param_value("identifier")));
    });
    s.Post("/filetransfer/upload_client.php",
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
               Upload(req, res, reader);
           });
    s.Get(R"(/filetransfer/exchange/([^/]+))",
          [this](const httplib::Request& req, httplib::Response& res) { Fetch(req, res); });
    s.Get("/filetransfer/delete_server.php", [this](const httplib::Request& req, httplib::Response& res) {
        const auto name = StoredName(req.get_param_value("id"), req.get_param_value("file"));
        if (!name) {
            res.status = 400;
            return;
        }
        (void)platform::RemoveFile(store.PathOf(*name));
        Answer(res, "ok");
    });
}

void WebService::Impl::Upload(const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
    if (!req.is_multipart_form_data()) {
        res.status = 400;
        return;
    }
    const std::string identifier = req.get_param_value("id");
    const std::string part = store.PartPath();
    const ExchangeStore::Usage before = store.UsageOf(identifier);
    if (before.packages >= config.exchangeMaxPackages) {
        res.status = 507;
        res.set_content("<html><body>Error</body></html>", "text/html");
        return;
    }
    platform::File file;
    std::optional<std::string> target;
    bool inFile = false, failed = false, tooLarge = false, seen = false;
    std::int64_t written = 0;
    const bool read = reader(
        [&](const httplib::MultipartFormData& field) {
            inFile = false;
            if (field.name != "uploadedfile") return true;  // other fields are read and dropped
            if (seen) {
                failed = true;
                return false;
            }
            seen = true;
            target = StoredName(identifier, field.filename);
            if (!target || !file.Open(part, platform::FileMode::CreateNew)) {
                failed = true;
                return false;
            }
            inFile = true;
            return true;
        },
        [&](const char* data, std::size_t length) {
            if (!inFile) return true;
            written += static_cast<std::int64_t>(length);
            if (written > config.maxUploadBytes || written > config.exchangeMaxBytes - before.bytes) {
                tooLarge = true;
                return false;
            }
            if (!file.Write(data, length)) {
                failed = true;
                return false;
            }
            return true;
        });
    const bool synced = file.IsOpen() && file.Sync();
    file.Close();
    bool stored = false, overQuota = false;
    if (read && !failed && !tooLarge && target && synced) {
        std::lock_guard lock(storing);
        // Uploads of the same identifier may have finished meanwhile.
        const ExchangeStore::Usage now = store.UsageOf(identifier);
        overQuota = now.packages >= config.exchangeMaxPackages || written > config.exchangeMaxBytes - now.bytes;
        // A name taken is never overwritten: a package is only ever the one its uploader sent.
        stored = !overQuota && platform::RenameNoReplace(part, store.PathOf(*target));
    }
    if (!stored) {
        (void)platform::RemoveFile(part);
        res.status = tooLarge ? 413 : overQuota ? 507 : 400;
        res.set_content("<html><body>Error</body></html>", "text/html");
        return;
    }
    Answer(res, "The file has been uploaded");
}

void WebService::Impl::Fetch(const httplib::Request& req, httplib::Response& res) {
    const auto name = CheckedStoredName(req.matches[1].str());
    const auto status = name ? platform::StatusOf(store.PathOf(*name)) : std::nullopt;
    auto file = std::make_shared<platform::File>();
    if (!status || status->isFolder || status->isSymlink || !file->Open(store.PathOf(*name), platform::FileMode::ReadShared)) {
        NotFound(res);
        return;
    }
    res.set_content_provider(static_cast<std::size_t>(status->size), "application/octet-stream",
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::vector<char> piece(std::min(length, kFetchPiece));
                                 if (!file->Seek(static_cast<std::int64_t>(offset))) return false;
                                 const std::int64_t n = file->Read(piece.data(), piece.size());
                                 if (n <= 0) return false;
                                 return sink.write(piece.data(), static_cast<std::size_t>(n));
                             });
}

void WebService::Impl::Sweep() {
    int waited = kSweepEveryMs;
    while (!stopping) {
        if (waited >= kSweepEveryMs) {
            store.RemoveOlderThan(config.exchangeMaxAgeMinutes);
            waited = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
        waited += kStopPollMs;
    }
}

WebService::WebService(WebConfig config, std::string discoveryMaskHex)
    : impl_(std::make_unique<Impl>(std::move(config), std::move(discoveryMaskHex))) {}

WebService::~WebService() { Stop(); }

bool WebService::Start(std::string& error) {
    Impl& m = *impl_;
    if (!m.store.Prepare()) {
        error = "cannot create the exchange folder '" + m.store.Folder() + "'";
        return false;
    }
    m.server = std::make_unique<httplib::SSLServer>(m.config.certificate.c_str(), m.config.privateKey.c_str());
    if (!m.server->is_valid()) {
        error = "cannot load certificate '" + m.config.certificate + "' and key '" + m.config.privateKey + "'";
        return false;
    }
    m.server->set_payload_max_length(static_cast<std::size_t>(m.config.maxUploadBytes) + 1024 * 1024);
    // TLS 1.2 only with forward-secret key exchange and authenticated encryption; TLS 1.3 offers
    // nothing else.
    SSL_CTX* tls = m.server->ssl_context();
    if (tls == nullptr || SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(tls, "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!eNULL") != 1) {
        error = "cannot restrict the TLS versions and ciphers";
        return false;
    }
    // An idle connection holds a worker only until the time-out; the newest is served first.
    m.server->set_read_timeout(m.config.timeoutSeconds, 0);
    m.server->set_write_timeout(m.config.timeoutSeconds, 0);
    m.server->set_keep_alive_timeout(m.config.timeoutSeconds);
    const auto threads = static_cast<std::size_t>(m.config.workerThreads);
    m.server->new_task_queue = [threads] { return new NewestFirstQueue(threads); };
    m.Routes();
    if (m.config.port == 0) {
        const int port = m.server->bind_to_any_port(m.config.listenAddress);
        if (port <= 0) {
            error = "cannot listen on " + m.config.listenAddress;
            return false;
        }
        m.port = static_cast<std::uint16_t>(port);
    } else {
        if (!m.server->bind_to_port(m.config.listenAddress, m.config.port)) {
            error = "cannot listen on " + m.config.listenAddress + ":" + std::to_string(m.config.port);
            return false;
        }
        m.port = m.config.port;
    }
    m.stopping = false;
    m.listenThread = std::thread([&m] { (void)m.server->listen_after_bind(); });
    m.sweepThread = std::thread([&m] { m.Sweep(); });
    return true;
}

std::uint16_t WebService::Port() const { return impl_->port; }

void WebService::Stop() {
    Impl& m = *impl_;
    if (m.stopping.exchange(true)) return;
    if (m.server) m.server->stop();
    if (m.listenThread.joinable()) m.listenThread.join();
    if (m.sweepThread.joinable()) m.sweepThread.join();
}

}  // namespace quillet::web
