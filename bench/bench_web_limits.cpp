// QuilletWeb's limits against idle connections, as a user would meet them, over 127.0.0.1 with
// a self-signed certificate (made by the openssl command line):
//   (0) a flood of TCP connections that never start TLS, all from one address (127.0.0.2): how
//       many the service still holds after a second, and how long a real HTTPS request from
//       127.0.0.1 takes beside them;
//   (1) the same flood spread over many addresses (at most the per-address share each): the
//       service's memory per held connection, and the real request beside them;
//   (2) real requests, one after another on fresh connections: answered per second.
// The service runs in this process with its default limits.
//
// bench_web_limits [--flood N] [--seconds N]

#include "bench/bench_support.h"
#include "platform/forked_process.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "protocol/web_client.h"
#include "services/web/web_service.h"
#include "shared/site_settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Opens count connections from source; returns how many connected.
int Flood(std::vector<platform::TcpSocket>& into, int count, const std::string& source, std::uint16_t port) {
    int connected = 0;
    for (int i = 0; i < count; ++i) {
        platform::TcpSocket s;
        if (s.Create() && s.BindLocal(source) && s.StartConnect("127.0.0.1", port) && s.WaitConnected(2000)) {
            ++connected;
            into.push_back(std::move(s));
        }
    }
    return connected;
}

// Connections the service has not closed: not readable (no end of stream) within a moment.
int StillOpen(std::vector<platform::TcpSocket>& sockets) {
    int open = 0;
    for (auto& s : sockets) {
        char byte = 0;
        if (!s.WaitReadable(1) || s.Receive(&byte, 1).kind == platform::IoResult::Kind::Done) ++open;
    }
    return open;
}

// One real request: seconds it took, negative when it failed.
double RealRequest(const SiteSettings& site) {
    const auto start = Clock::now();
    std::string raw, body;
    const bool ok = protocol::WebClient(site).WebGetBody(site.webServiceUrl + "/helper/getappversion.php", raw, body);
    return ok ? Seconds(Clock::now() - start) : -1;
}

std::int64_t Resident() { return platform::OwnUsage().residentBytes; }

}  // namespace

int main(int argc, char** argv) {
    int flood = 500, seconds = 3;
    if (!bench::ReadNumberOptions(argc, argv, {{"--flood", &flood}, {"--seconds", &seconds}})) return 2;
    const bench::WorkFolder workFolder("quillet-bench-web-limits-");
    const std::string& work = workFolder.Path();
    if (work.empty()) return 1;
    const std::string cert = work + "/web.pem", key = work + "/web.key";
    if (platform::RunAndWait({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                              "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                              "-batch"}) != 0) {
        std::fprintf(stderr, "the openssl command line could not make a certificate\n");
        return 1;
    }
    SiteSettings site = SiteSettings::BuiltIn();
    web::WebConfig config;
    config.port = 0;
    config.certificate = cert;
    config.privateKey = key;
    config.dataFolder = work;
    web::WebService service(config, site.discoveryMask);
    std::string error;
    if (!service.Start(error)) {
        std::fprintf(stderr, "web service: %s\n", error.c_str());
        return 3;
    }
    site.webServiceUrl = "https://127.0.0.1:" + std::to_string(service.Port());
    site.caBundle = cert;
    std::printf("QuilletWeb with its default limits (%d s time-out, %d workers)\n", config.timeoutSeconds,
                config.workerThreads);

    // (0)
    {
        std::vector<platform::TcpSocket> idle;
        const int connected = Flood(idle, flood, "127.0.0.2", service.Port());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int held = StillOpen(idle);
        const double took = RealRequest(site);
        std::printf("(0) %d idle connections from one address: the service holds %d after 1 s; a real request beside "
                    "them %s in %.3f s\n",
                    connected, held, took >= 0 ? "succeeds" : "FAILS", took < 0 ? 0.0 : took);
    }
    std::this_thread::sleep_for(std::chrono::seconds(config.timeoutSeconds + 1));  // the held ones time out

    // (1)
    {
        const std::int64_t before = Resident();
        std::vector<platform::TcpSocket> idle;
        int connected = 0;
        for (int a = 0; connected < flood && a < 250; ++a)
            connected += Flood(idle, 8, "127.0.1." + std::to_string(a + 1), service.Port());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int held = StillOpen(idle);
        const std::int64_t after = Resident();
        const double took = RealRequest(site);
        std::printf("(1) %d idle connections from %d addresses: the service holds %d; %.1f KiB more resident memory, "
                    "%.2f KiB per held connection; a real request beside them %s in %.3f s\n",
                    connected, (connected + 7) / 8, held, static_cast<double>(after - before) / 1024,
                    held > 0 ? static_cast<double>(after - before) / 1024 / held : 0.0, took >= 0 ? "succeeds" : "FAILS",
                    took < 0 ? 0.0 : took);
    }
    std::this_thread::sleep_for(std::chrono::seconds(config.timeoutSeconds + 1));

    // (2)
    long answered = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && RealRequest(site) >= 0) ++answered;
    std::printf("(2) real requests on fresh connections: %.1f answered per second\n",
                static_cast<double>(answered) / seconds);
    service.Stop();
    return 0;
}
