// The storage server's memory under hostile batch transfers, over 127.0.0.1, the server in a
// forked process of its own so that its peak resident size is its own:
//   (0) one logged-in connection opens a "BatchGet", never acknowledges a data frame and streams
//       GetFile requests for as long as the server reads them (--seconds at most);
//   (1) --uploads connections at once each open a "BatchPut" and send one zstd frame that
//       declares a window of 2^27 bytes and fills it (130 MiB of one byte value);
//   (2) one session opens two "BatchPut"s and a "BatchGet" with the same nonce: how many the
//       server accepts.
// Each line gives the server's resident size before the attack and its peak during it.
//
// bench_batch_attacks [--seconds N] [--uploads N]

#include "bench/bench_forked_server.h"
#include "bench/bench_support.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/forked_process.h"
#include "protocol/batch_channel.h"
#include "protocol/batch_start.h"
#include "protocol/batch_transfer.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "tests/support/zstd_frames.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet;
namespace batch = protocol::batch;
using Clock = std::chrono::steady_clock;

constexpr const char* kProject = "Bench";
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench-password";
constexpr const char* kGlobalKey = "BenchGlobalKey17";
constexpr int kMaxClients = 32;

using bench::WriteWhole;

class Client {
public:
    Client(const std::string& folder, std::uint16_t port, const protocol::Timing& timing, const MessageTable& messages,
           const SiteSettings& site) {
        (void)platform::MakeFolderPath(folder + "/Temp");
        shared_.SetServerAddress("127.0.0.1");
        shared_.SetBaseFolder(folder);
        shared_.serverPort.store(port);
        connection_ = std::make_unique<protocol::ServerConnection>(protocol::ProtocolContext{shared_, timing, messages, site},
                                                                   nullptr);
        connection_->session.globalKey = kGlobalKey;
        connection_->identity.projectRoot = folder;
        connection_->session.announceFeatures = protocol::feature::kAllKnown;
        connection_->ReplaceSocket();
    }
    bool Open(int number) {
        std::string hash;
        return protocol::OpenSession(*connection_, {kProject, "Project1", kUser, kPassword, "PC-" + std::to_string(number)},
                                     protocol::ProjectLink{}, protocol::SessionRole::Main, hash) &&
               protocol::BatchTransferInForce(*connection_);
    }
    protocol::ServerConnection& Connection() { return *connection_; }

private:
    protocol::SharedValues shared_;
    std::unique_ptr<protocol::ServerConnection> connection_;
};

// A batch opened by hand, sending and reading frames as the attack needs them.
struct OpenedBatch {
    OpenedBatch(protocol::ServerConnection& c, std::uint8_t code, const batch::Nonce& nonce)
        : started(protocol::RequestBatch(c, code, nonce)), link(*c.session.socket),
          channel(link, c.session.cipher, nonce, batch::Direction::ClientToServer) {}
    bool started;
    protocol::SocketBatchLink link;
    batch::BatchChannel channel;
};

double MiB(std::int64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The server's resident size now, its peak forgotten: what an attack adds shows in PeakOf.
std::int64_t StartOfPhase(platform::ForkedProcess& server) {
    server.ResetPeak();
    const auto usage = server.Usage();
    return usage ? usage->residentBytes : 0;
}

std::int64_t PeakOf(const platform::ForkedProcess& server) {
    const auto usage = server.Usage();
    return usage ? usage->peakResidentBytes : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 20, uploads = 8;
    if (!bench::ReadNumberOptions(argc, argv, {{"--seconds", &seconds}, {"--uploads", &uploads}}) || uploads > 30) {
        std::fprintf(stderr, "usage: bench_batch_attacks [--seconds N] [--uploads N (at most 30)]\n");
        return 2;
    }
    const bench::WorkFolder workFolder("quillet-bench-attacks-");
    const std::string& work = workFolder.Path();
    if (work.empty()) return 1;
    const std::string data = work + "/data";
    const std::string served = data + "/projects/" + kProject;
    (void)platform::MakeFolderPath(served);
    // The file the first GetFile asks for: bytes zstd cannot shrink, enough to fill the window at
    // once, so that the server waits for an acknowledgement while the requests arrive.
    std::string noise(8 * 1024 * 1024, '\0');
    std::mt19937_64 random(1);
    for (char& ch : noise) ch = static_cast<char>(random());
    if (!WriteWhole(served + "/large.bin", noise)) return 1;

    const SiteSettings site = SiteSettings::BuiltIn();
    platform::ForkedProcess server;
    const std::uint16_t port = bench::StartForkedServer(
        server, bench::BenchServerConfig(data, site, kMaxClients, kGlobalKey, kProject, kUser, kPassword), work);
    if (port == 0) return 1;
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    const protocol::Timing timing;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // (0)
    {
        const std::int64_t before = StartOfPhase(server);
        Client client(work + "/get", port, timing, messages, site);
        if (!client.Open(0)) return 5;
        batch::Nonce nonce{1};
        OpenedBatch b(client.Connection(), protocol::command::kBatchGet, nonce);
        if (!b.started) return 6;
        const std::string folder(batch::kTextMax, 'F');
        const std::string name = "large.bin";
        std::uint32_t sent = 0;
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        // Sending stops when the server stops reading (the send stalls) or closes the connection.
        while (Clock::now() < end) {
            const auto body = batch::WriteGetFile({sent, sent == 0 ? "RootFolder" : folder, name, 1LL << 40});
            if (!b.channel.Send(batch::Type::GetFile, body)) break;
            ++sent;
        }
        const std::int64_t after = PeakOf(server);
        std::printf("(0) BatchGet, no acknowledgement, %u GetFile requests sent in %.1f s: server %.1f MiB before, peak %.1f MiB\n",
                    sent, std::chrono::duration<double>(Clock::now() - start).count(),
                    MiB(before), MiB(after));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // (1)
    {
        const std::int64_t before = StartOfPhase(server);
        constexpr std::size_t kFilled = 130u * 1024 * 1024;
        const std::vector<std::uint8_t> frame = test::RleZstdFrame(27, kFilled, 0);
        CMD5 md5;
        const std::string digest = md5.HashBytes(std::string(kFilled, '\0').data(), kFilled);
        std::vector<std::thread> threads;
        std::vector<int> stored(static_cast<std::size_t>(uploads), -1);
        for (int u = 0; u < uploads; ++u) {
            threads.emplace_back([&, u] {
                Client client(work + "/put" + std::to_string(u), port, timing, messages, site);
                if (!client.Open(10 + u)) return;
                batch::Nonce nonce{static_cast<std::uint8_t>(2 + u)};
                OpenedBatch b(client.Connection(), protocol::command::kBatchPut, nonce);
                if (!b.started) return;
                const auto head = batch::WriteFileHead({0, "RootFolder", "window-" + std::to_string(u) + ".bin",
                                                        (1700000000LL + 11644473600LL) * 10000000LL,
                                                        static_cast<std::int64_t>(kFilled), batch::Codec::Zstd});
                if (!b.channel.Send(batch::Type::FileHead, head)) return;
                for (std::size_t at = 0; at < frame.size(); at += batch::kChunkSize)
                    if (!b.channel.Send(batch::Type::Data, std::span<const std::uint8_t>(frame).subspan(
                                                             at, std::min(batch::kChunkSize, frame.size() - at))))
                        return;
                if (!b.channel.Send(batch::Type::FileEnd, std::span<const std::uint8_t>(
                                                              reinterpret_cast<const std::uint8_t*>(digest.data()),
                                                              digest.size())) ||
                    !b.channel.Send(batch::Type::BatchEnd, {}))
                    return;
                for (int i = 0; i < 100; ++i) {
                    batch::Frame f;
                    if (b.channel.Next(f, 60000) != batch::Arrival::Frame || f.type == batch::Type::BatchEnd) break;
                    if (f.type == batch::Type::Result)
                        if (const auto r = batch::ReadResult(f.body)) stored[static_cast<std::size_t>(u)] = static_cast<int>(r->result);
                }
            });
        }
        for (auto& t : threads) t.join();
        int kept = 0;
        for (const int r : stored) kept += r == static_cast<int>(batch::FileResult::Stored) ? 1 : 0;
        std::printf("(1) %d BatchPuts of a zstd frame with a 2^27 window (130 MiB decoded each): %d stored; server %.1f MiB "
                    "before, peak %.1f MiB\n",
                    uploads, kept, MiB(before), MiB(PeakOf(server)));
    }

    // (2)
    {
        Client client(work + "/nonce", port, timing, messages, site);
        if (!client.Open(50)) return 7;
        const batch::Nonce nonce{9, 9, 9, 9, 9, 9, 9, 9};
        int accepted = 0;
        for (const std::uint8_t code : {protocol::command::kBatchPut, protocol::command::kBatchPut, protocol::command::kBatchGet}) {
            OpenedBatch b(client.Connection(), code, nonce);
            if (!b.started) continue;
            ++accepted;
            batch::Frame f;
            if (!b.channel.Send(batch::Type::BatchEnd, {}) || b.channel.Next(f, 10000) != batch::Arrival::Frame) break;
        }
        std::printf("(2) two BatchPuts and a BatchGet with one nonce in one session: %d of 3 accepted\n", accepted);
    }
    server.Terminate();
    (void)server.Wait();
    return 0;
}
