#include "services/web/web_service.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/mutex.h"
#include "platform/stop_signal.h"
#include "services/common/listen_failure.h"
#include "services/web/exchange_store.h"
#include "services/web/https_server.h"
#include "services/web/tls_context.h"
#include "services/web/web_answers.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quillet::web {
namespace {

constexpr int kSweepEveryMs = 60000;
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
    TlsContext tls;
    std::unique_ptr<HttpsServer> server;
    std::thread sweepThread;
    platform::StopSignal stopping;
    std::uint16_t port = 0;
    platform::Mutex storing;  // the quota check and the rename of a finished upload, together

    Impl(WebConfig c, std::string m)
        : config(std::move(c)), mask(std::move(m)), store(config.dataFolder + "/exchange") {}

    void Routes();
    void Upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void Fetch(const httplib::Request& req, httplib::Response& res);
    void Sweep();
    // No package more: the identifier's count or the count of all is reached.
    [[nodiscard]] bool Full(const ExchangeStore::Usages& u) const {
        return u.identifier.packages >= config.exchangeMaxPackages || u.all.packages >= config.exchangeTotalMaxPackages;
    }
};

void WebService::Impl::Routes() {
    httplib::Server& s = *server;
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
    const ExchangeStore::Usages before = store.UsageOf(identifier);
    if (Full(before)) {
        res.status = 507;
        res.set_content("<html><body>Error</body></html>", "text/html");
        return;
    }
    platform::File file;
    std::optional<std::string> target;
    bool inFile = false, failed = false, tooLarge = false, overQuota = false, seen = false;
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
            if (written > config.maxUploadBytes || written > config.exchangeMaxBytes - before.identifier.bytes) {
                tooLarge = true;
                return false;
            }
            if (written > config.exchangeTotalMaxBytes - before.all.bytes) {
                overQuota = true;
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
    bool stored = false;
    if (read && !failed && !tooLarge && !overQuota && target && synced) {
        platform::MutexLock lock(storing);
        // Other uploads may have finished meanwhile.
        const ExchangeStore::Usages now = store.UsageOf(identifier);
        overQuota = Full(now) || written > config.exchangeMaxBytes - now.identifier.bytes ||
                    written > config.exchangeTotalMaxBytes - now.all.bytes;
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
    do {
        store.RemoveOlderThan(config.exchangeMaxAgeMinutes);
    } while (!stopping.WaitFor(kSweepEveryMs));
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
    if (!m.tls.Load(m.config.certificate, m.config.privateKey, error)) return false;
    m.server = std::make_unique<HttpsServer>(
        m.tls, HttpsLimits{m.config.timeoutSeconds, m.config.workerThreads, m.config.connectionsPerAddress});
    m.server->set_payload_max_length(static_cast<std::size_t>(m.config.maxUploadBytes) + 1024 * 1024);
    m.Routes();
    if (!m.server->Bind(m.config.listenAddress, m.config.port)) {
        error = service::CannotListenText(m.config.listenAddress, m.config.port, m.server->Listener());
        return false;
    }
    m.port = m.server->Port();
    m.server->Start();
    m.sweepThread = std::thread([&m] { m.Sweep(); });
    return true;
}

std::uint16_t WebService::Port() const { return impl_->port; }

void WebService::Stop() {
    Impl& m = *impl_;
    if (m.stopping.IsSet()) return;
    m.stopping.Set();
    if (m.server) m.server->Stop();
    if (m.sweepThread.joinable()) m.sweepThread.join();
}

}  // namespace quillet::web
