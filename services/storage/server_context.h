#pragma once
// What every connection borrows from the running server. All members outlive the connections.

#include "services/storage/config_store.h"
#include "services/storage/data_generation.h"
#include "services/storage/connection_sources.h"
#include "services/storage/disk_reservations.h"
#include "services/storage/project_list_cache.h"
#include "services/storage/project_changes.h"
#include "services/storage/project_paths.h"
#include "services/storage/project_registry.h"
#include "services/storage/server_log.h"
#include "services/storage/server_timing.h"
#include "services/storage/shared_flush.h"
#include "services/storage/stop_wait.h"

#include <atomic>

namespace quillet {
struct SiteSettings;
}

namespace quillet::storage {

struct ServerContext {
    ConfigStore& config;
    ServerLog& log;
    const SiteSettings& site;
    ProjectRegistry& projects;
    DiskReservations& reservations;
    ConnectionSources& sources;
    StopWait& stopWait;
    ProjectListCache& hashes;  // each project's list and total hash
    DataPaths paths;
    const std::atomic<bool>& stopping;
    DataGeneration& generation;  // counts every file stored or deleted
    const ServerTiming& timing;
    ProjectChanges& changes;     // tells the connections that watch a project of its changes
    SharedFlush& flushes;        // the file-system flushes that commits share
};

}  // namespace quillet::storage
