// QuilletServer under load, driven by the protocol client's own operations over 127.0.0.1. The
// server runs in a forked process, so its CPU time and memory are measured apart from the
// clients':
//   (0) memory per idle connection: the server's resident size with N logged-in, idle sessions
//       against none;
//   (1) many sessions at once, each uploading and then downloading small files (1 to 16 KiB,
//       half text, half random bytes);
//   (2) a few sessions at once, each uploading and then downloading one large mixed file
//       (text and random bytes in alternate 1 MiB blocks).
// Every download is compared byte for byte (small files) or by digest (large ones) with what was
// uploaded. The client's 2 s drain of late input after each file is set to a single non-blocking
// read: it is a fixed wait of the client, not work, and would hide the server's share. Every
// other duration is the real one.
//
// bench_server [--sessions N] [--files N] [--big N] [--big-mib N] [--idle N]

#include "bench/bench_forked_server.h"
#include "bench/bench_support.h"
#include "platform/forked_process.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/download.h"
#include "protocol/notice_sink.h"
#include "protocol/server_connection.h"
#include "protocol/session.h"
#include "protocol/shared_values.h"
#include "protocol/timing.h"
#include "protocol/upload.h"
#include "services/storage/server_config.h"
#include "shared/md5.h"
#include "shared/message_table.h"
#include "shared/site_settings.h"
#include "shared/text_forms.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

constexpr const char* kProject = "Bench";
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench-password";
constexpr const char* kGlobalKey = "BenchGlobalKey17";
constexpr std::int64_t kWindowsTime = (1700000000LL + 11644473600LL) * 10000000LL;

struct Options {
    int sessions = 50;
    int files = 200;
    int big = 4;
    std::size_t bigMiB = 256;
    int idle = 100;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (value < 0 || value > 100000) return false;
        if (name == "--sessions") o.sessions = static_cast<int>(value);
        else if (name == "--files") o.files = static_cast<int>(value);
        else if (name == "--big") o.big = static_cast<int>(value);
        else if (name == "--big-mib") o.bigMiB = static_cast<std::size_t>(value);
        else if (name == "--idle") o.idle = static_cast<int>(value);
        else return false;
    }
    return argc % 2 == 1;
}

using bench::ReadWhole;
using bench::WriteWhole;

// Log-like text (packs well) or random bytes (does not pack).
void AppendContent(std::string& out, std::size_t size, bool text, std::mt19937_64& generator) {
    const std::size_t end = out.size() + size;
    if (text) {
        for (std::uint64_t line = 0; out.size() < end; ++line)
            out += "2024-01-31 12:00:" + std::to_string(line % 60) + " upload folder\\file_" +
                   std::to_string(generator() % 5000) + ".dat done, " + std::to_string(generator() % 100000) +
                   " bytes\r\n";
    } else {
        while (out.size() < end) {
            const std::uint64_t r = generator();
            out.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    out.resize(end);
}

std::string SmallFileContent(int session, int index) {
    std::mt19937_64 generator(static_cast<std::uint64_t>(session) * 100003u + static_cast<std::uint64_t>(index));
    const std::size_t size = 1024 + generator() % (15 * 1024 + 1);
    std::string content;
    AppendContent(content, size, index % 2 == 0, generator);
    return content;
}

// Writes the large file in 1 MiB blocks; its digest in digest.
bool WriteLargeFile(const std::string& path, std::size_t mib, unsigned seed, std::string& digest) {
    std::mt19937_64 generator(seed);
    platform::File f;
    if (!f.Open(path, platform::FileMode::CreateWrite)) return false;
    std::string block;
    for (std::size_t i = 0; i < mib; ++i) {
        block.clear();
        AppendContent(block, 1024 * 1024, i % 2 == 0, generator);
        if (!f.Write(block.data(), block.size())) return false;
    }
    f.Close();
    digest = CMD5().HashFile(path);
    return !digest.empty();
}

// ---- the server, in its own process ----

storage::ServerConfig BenchConfig(const std::string& data, const SiteSettings& site, int maxClients) {
    return bench::BenchServerConfig(data, site, maxClients, kGlobalKey, kProject, kUser, kPassword);
}

// ---- the clients ----

// What one client session needs of its own: base folder, project root, connection.
class BenchClient {
public:
    BenchClient(const std::string& folder, std::uint16_t port, const protocol::Timing& timing,
                const MessageTable& messages, const SiteSettings& site)
        : root_(folder + "/root") {
        (void)platform::MakeFolderPath(folder + "/base/Temp");
        (void)platform::MakeFolderPath(root_);
        shared_.SetServerAddress("127.0.0.1");
        shared_.SetBaseFolder(folder + "/base");
        shared_.serverPort.store(port);
        connection_ = std::make_unique<protocol::ServerConnection>(
            protocol::ProtocolContext{shared_, timing, messages, site}, nullptr);
        connection_->session.globalKey = kGlobalKey;
        connection_->identity.projectRoot = root_;
        connection_->ReplaceSocket();
    }
    bool Open(int number) {
        std::string hash;
        return protocol::OpenSession(*connection_,
                                     {kProject, "Project1", kUser, kPassword, "PC-" + std::to_string(number)},
                                     protocol::ProjectLink{}, protocol::SessionRole::Main, hash);
    }
    protocol::ServerConnection& Connection() { return *connection_; }
    [[nodiscard]] const std::string& Root() const { return root_; }

private:
    std::string root_;
    protocol::SharedValues shared_;
    std::unique_ptr<protocol::ServerConnection> connection_;
};

struct Sample {
    Clock::time_point when;
    platform::ProcessUsage client, server;
};

struct Window {
    double seconds = 0, clientCpu = 0, serverCpu = 0;
    std::int64_t serverPeak = 0;
};

class Meter {
public:
    explicit Meter(platform::ForkedProcess& server) : server_(server) {}
    void ResetPeak() { server_.ResetPeak(); }
    [[nodiscard]] Sample Now() const {
        return {Clock::now(), platform::OwnUsage(), server_.Usage().value_or(platform::ProcessUsage{})};
    }
    static Window Between(const Sample& a, const Sample& b) {
        return {std::chrono::duration<double>(b.when - a.when).count(), b.client.CpuSeconds() - a.client.CpuSeconds(),
                b.server.CpuSeconds() - a.server.CpuSeconds(), b.server.peakResidentBytes};
    }

private:
    platform::ForkedProcess& server_;
};

struct PhaseResult {
    Window up, down;
    std::int64_t bytes = 0;  // payload of one direction
    std::int64_t serverBefore = 0;  // the server's resident size when the phase began
    int files = 0;
    std::atomic<int> failures{0};
};

// Each worker: upload its files, wait for all; drop the local copies; download them, wait for
// all; then check them. The barrier's completion samples the meter at every meeting.
template <typename Work>
void RunPhase(int workers, Meter& meter, PhaseResult& result, Work work) {
    if (workers == 0) return;
    std::vector<Sample> samples;
    samples.reserve(4);
    meter.ResetPeak();
    samples.push_back(meter.Now());
    result.serverBefore = samples.front().server.residentBytes;
    std::barrier meeting(workers, [&]() noexcept { samples.push_back(meter.Now()); });
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back([&, w] { work(w, meeting); });
    for (auto& t : threads) t.join();
    if (samples.size() == 4) {
        result.up = Meter::Between(samples[0], samples[1]);
        result.down = Meter::Between(samples[2], samples[3]);
    } else {
        result.failures += 1;
    }
}

const char* Verdict(bool ok) { return ok ? "met" : "NOT met"; }

void PrintWindow(const char* what, const Window& w, std::int64_t bytes, int files) {
    if (bytes == 0 || w.seconds <= 0) return;
    const double mb = bytes / 1e6;
    std::printf("%-26s %8.2f s %9.1f MB/s %9.1f files/s   CPU client %7.2f s (%6.2f ns/B)  server %7.2f s (%6.2f ns/B)  server/client %.2f\n",
                what, w.seconds, mb / w.seconds, files / w.seconds, w.clientCpu, w.clientCpu * 1e9 / bytes,
                w.serverCpu, w.serverCpu * 1e9 / bytes, w.clientCpu > 0 ? w.serverCpu / w.clientCpu : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_server [--sessions N] [--files N] [--big N] [--big-mib N] [--idle N]\n");
        return 2;
    }
    const bench::WorkFolder workFolder("quillet-bench-server-");
    const std::string& work = workFolder.Path();
    if (work.empty()) return 1;
    const SiteSettings site = SiteSettings::BuiltIn();
    MessageTable messages;
    LoadMessageTable(messages, 0x0409);
    protocol::Timing timing;
    timing.lateInputDrainMs = 0;

    // The large files are written before the server forks: the fork must happen while this
    // process has one thread, and their writing is no part of any measured window.
    std::vector<std::string> bigDigests(static_cast<std::size_t>(options.big));
    for (int b = 0; b < options.big; ++b) {
        const std::string folder = work + "/big" + std::to_string(b) + "/root/Big";
        (void)platform::MakeFolderPath(folder);
        if (!WriteLargeFile(folder + "/large" + std::to_string(b) + ".bin", options.bigMiB, 7000u + b,
                            bigDigests[static_cast<std::size_t>(b)])) {
            std::fprintf(stderr, "cannot write the large files in %s\n", work.c_str());
            return 1;
        }
    }

    const int maxClients = std::max({options.sessions, options.big, options.idle}) + 8;
    platform::ForkedProcess server;
    const std::uint16_t port =
        bench::StartForkedServer(server, BenchConfig(work + "/data", SiteSettings::BuiltIn(), maxClients), work);
    if (port == 0) return 1;
    Meter meter(server);
    std::fprintf(stderr, "server process %d\n", server.Pid());
    std::printf("QuilletServer in a process of its own; %d sessions x %d small files, %d x %zu MiB, %d idle sessions\n",
                options.sessions, options.files, options.big, options.bigMiB, options.idle);

    // (0) Memory per idle, logged-in connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const platform::ProcessUsage before = server.Usage().value_or(platform::ProcessUsage{});
    std::int64_t idleRss = 0;
    int idleOpen = 0;
    {
        std::vector<std::unique_ptr<BenchClient>> idle;
        for (int i = 0; i < options.idle; ++i) {
            idle.push_back(std::make_unique<BenchClient>(work + "/idle" + std::to_string(i), port, timing, messages, site));
            idleOpen += idle.back()->Open(1000 + i) ? 1 : 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        idleRss = server.Usage().value_or(platform::ProcessUsage{}).residentBytes;
        for (auto& c : idle)
            protocol::Logout(c->Connection(), protocol::ProjectLink{}, protocol::SessionRole::Extra);
    }
    for (int i = 0; i < options.idle; ++i) (void)platform::RemoveTree(work + "/idle" + std::to_string(i));

    // (1) Small files.
    PhaseResult small;
    small.files = options.sessions * options.files;
    for (int s = 0; s < options.sessions; ++s)
        for (int i = 0; i < options.files; ++i) small.bytes += static_cast<std::int64_t>(SmallFileContent(s, i).size());
    {
        std::vector<std::unique_ptr<BenchClient>> clients;
        for (int s = 0; s < options.sessions; ++s) {
            clients.push_back(std::make_unique<BenchClient>(work + "/s" + std::to_string(s), port, timing, messages, site));
            const std::string folder = clients.back()->Root() + "/S" + std::to_string(s);
            (void)platform::MakeFolderPath(folder);
            for (int i = 0; i < options.files; ++i)
                if (!WriteWhole(folder + "/f" + std::to_string(i) + ".dat", SmallFileContent(s, i))) return 1;
            if (!clients.back()->Open(s)) ++small.failures;
        }
        RunPhase(options.sessions, meter, small, [&](int s, auto& meeting) {
            BenchClient& client = *clients[static_cast<std::size_t>(s)];
            const std::string folder = "S" + std::to_string(s);
            const std::string local = client.Root() + "/" + folder + "/f";
            for (int i = 0; i < options.files; ++i) {
                const std::string name = "f" + std::to_string(i) + ".dat";
                const auto size = static_cast<std::int64_t>(SmallFileContent(s, i).size());
                if (protocol::UploadFile(client.Connection(),
                                         {.folder = folder, .name = name, .time = kWindowsTime, .size = size}) !=
                    protocol::UploadResult::Succeeded)
                    ++small.failures;
            }
            meeting.arrive_and_wait();
            for (int i = 0; i < options.files; ++i) (void)platform::RemoveFile(local + std::to_string(i) + ".dat");
            meeting.arrive_and_wait();
            for (int i = 0; i < options.files; ++i) {
                const std::string name = "f" + std::to_string(i) + ".dat";
                const auto size = static_cast<std::int64_t>(SmallFileContent(s, i).size());
                if (!protocol::DownloadFile(client.Connection(),
                                            {.folder = folder, .name = name, .size = size, .time = kWindowsTime}))
                    ++small.failures;
            }
            meeting.arrive_and_wait();
            for (int i = 0; i < options.files; ++i)
                if (ReadWhole(local + std::to_string(i) + ".dat") != SmallFileContent(s, i)) ++small.failures;
            protocol::Logout(client.Connection(), protocol::ProjectLink{}, protocol::SessionRole::Extra);
        });
    }

    // (2) Large files.
    PhaseResult large;
    large.files = options.big;
    large.bytes = static_cast<std::int64_t>(options.big) * static_cast<std::int64_t>(options.bigMiB) * 1024 * 1024;
    {
        std::vector<std::unique_ptr<BenchClient>> clients;
        for (int b = 0; b < options.big; ++b) {
            clients.push_back(std::make_unique<BenchClient>(work + "/big" + std::to_string(b), port, timing, messages, site));
            if (!clients.back()->Open(500 + b)) ++large.failures;
        }
        RunPhase(options.big, meter, large, [&](int b, auto& meeting) {
            BenchClient& client = *clients[static_cast<std::size_t>(b)];
            const std::string name = "large" + std::to_string(b) + ".bin";
            const std::string local = client.Root() + "/Big/" + name;
            const auto size = static_cast<std::int64_t>(options.bigMiB) * 1024 * 1024;
            if (protocol::UploadFile(client.Connection(),
                                     {.folder = "Big", .name = name, .time = kWindowsTime, .size = size}) !=
                protocol::UploadResult::Succeeded)
                ++large.failures;
            meeting.arrive_and_wait();
            (void)platform::RemoveFile(local);
            meeting.arrive_and_wait();
            if (!protocol::DownloadFile(client.Connection(),
                                        {.folder = "Big", .name = name, .size = size, .time = kWindowsTime}))
                ++large.failures;
            meeting.arrive_and_wait();
            if (CMD5().HashFile(local) != bigDigests[static_cast<std::size_t>(b)]) ++large.failures;
            protocol::Logout(client.Connection(), protocol::ProjectLink{}, protocol::SessionRole::Extra);
        });
    }

    server.Terminate();
    platform::ProcessUsage total;
    const auto exit = server.Wait(&total);

    const double perIdle = idleOpen > 0 ? static_cast<double>(idleRss - before.residentBytes) / idleOpen : 0;
    std::printf("\n(0) idle connections: %d of %d logged in; server RSS %.1f MiB without, %.1f MiB with them: %.1f KiB per connection (goal < 1024 KiB: %s)\n",
                idleOpen, options.idle, before.residentBytes / 1048576.0, idleRss / 1048576.0, perIdle / 1024,
                Verdict(idleOpen == options.idle && perIdle < 1024 * 1024));
    std::printf("\n(1) %d sessions x %d files, %.1f MB each way; (2) %d x %zu MiB\n", options.sessions, options.files,
                small.bytes / 1e6, options.big, options.bigMiB);
    PrintWindow("(1) small files, upload", small.up, small.bytes, small.files);
    PrintWindow("(1) small files, download", small.down, small.bytes, small.files);
    PrintWindow("(2) large files, upload", large.up, large.bytes, large.files);
    PrintWindow("(2) large files, download", large.down, large.bytes, large.files);
    auto perSession = [](const PhaseResult& r, int sessions) {
        return sessions > 0 ? std::max(r.up.serverPeak, r.down.serverPeak) / 1024.0 / sessions - r.serverBefore / 1024.0 / sessions : 0.0;
    };
    std::printf("\nserver peak RSS: %.1f MiB in (1), %.1f MiB in (2), %.1f MiB overall; its total CPU %.2f s\n",
                std::max(small.up.serverPeak, small.down.serverPeak) / 1048576.0,
                std::max(large.up.serverPeak, large.down.serverPeak) / 1048576.0, total.peakResidentBytes / 1048576.0,
                total.CpuSeconds());
    std::printf("peak memory per active session (server peak above its size when the phase began): (1) %.1f KiB, (2) %.1f KiB\n",
                perSession(small, options.sessions), perSession(large, options.big));
    bool cpuGoal = true;
    for (const Window* w : {&small.up, &small.down, &large.up, &large.down}) cpuGoal = cpuGoal && w->serverCpu <= w->clientCpu;
    std::printf("goal: server CPU per byte <= client CPU per byte in every window: %s\n", Verdict(cpuGoal));
    const int failures = small.failures + large.failures;
    if (failures > 0 || exit != 0) {
        std::fprintf(stderr, "FAULT: %d failed or wrong transfers; server exit %d\n", failures, exit.value_or(-99));
        return 1;
    }
    std::printf("every download was byte-exact\n");
    return 0;
}
