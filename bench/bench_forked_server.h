#pragma once
// A QuilletServer in a forked process of its own, for the benchmarks that measure the server's
// CPU time and memory apart from their clients': the child serves until SIGTERM and tells its
// port through a file in the work folder. Also the whole-file reads and writes both sides use.

#include "bench/bench_support.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/forked_process.h"
#include "platform/signals.h"
#include "services/storage/config_store.h"
#include "services/storage/server_config.h"
#include "services/storage/server_log.h"
#include "services/storage/storage_server.h"
#include "shared/port_text.h"
#include "shared/site_settings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace quillet::bench {

inline bool WriteWhole(const std::string& path, const std::string& bytes) {
    platform::File f;
    return f.Open(path, platform::FileMode::CreateWrite) && f.Write(bytes.data(), bytes.size());
}

inline std::string ReadWhole(const std::string& path) {
    platform::File f;
    std::string text;
    if (!f.Open(path, platform::FileMode::ReadShared)) return text;
    char buffer[65536];
    for (std::int64_t n; (n = f.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs in the child: serves config (its data folder made by the caller) until SIGTERM; the port
// is written to portFile under another name first, so the parent never reads half of it.
inline int ServeInChild(const storage::ServerConfig& config, const std::string& portFile) {
    platform::BlockTerminationSignals();
    const SiteSettings site = SiteSettings::BuiltIn();
    storage::ConfigStore store(config, config.dataFolder + "/QuilletServer.xml", site);
    storage::ServerLog log(config.dataFolder + "/logs", storage::ServerLog::Echo::FileOnly);
    storage::StorageServer server(store, log, site);
    std::string error;
    if (!server.Start(error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 3;
    }
    if (!WriteWhole(portFile + ".tmp", std::to_string(server.Port())) ||
        !platform::RenameReplace(portFile + ".tmp", portFile))
        return 4;
    platform::WaitForTermination();
    server.Stop();
    return 0;
}

// Forks the server of config (the data folder is made here) and waits up to 5 s for its port;
// 0, with a line on standard error, when it did not start. Fork before any thread is started.
inline std::uint16_t StartForkedServer(platform::ForkedProcess& server, const storage::ServerConfig& config,
                                       const std::string& work) {
    (void)platform::MakeFolderPath(config.dataFolder);
    const std::string portFile = work + "/port";
    if (!server.Fork([&] { return ServeInChild(config, portFile); })) {
        std::fprintf(stderr, "cannot fork the server\n");
        return 0;
    }
    // The child has no channel but the file: it is looked for every 25 ms.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!platform::Exists(portFile)) continue;
        if (const auto port = ParsePortText(ReadWhole(portFile))) return *port;
    }
    std::fprintf(stderr, "the server did not start\n");
    return 0;
}

}  // namespace quillet::bench
