#include "client/app/history_command.h"

#include "client/app/client_texts.h"
#include "client/app/client_timings.h"
#include "client/app/history_printer.h"
#include "client/sync/base_folder.h"
#include "client/sync/client_relay.h"
#include "client/sync/history_connection.h"
#include "client/sync/history_texts.h"
#include "client/sync/local_clock.h"
#include "client/sync/read_configuration.h"
#include "client/sync/version_history.h"
#include "client/sync/web_address_resolver.h"
#include "platform/file_system.h"
#include "protocol/peer_features.h"
#include "protocol/shared_values.h"

#include <chrono>
#include <cstdio>

namespace quillet::app {
namespace {

class StderrReport final : public ConfigReport {
public:
    void ShowBalloon(const std::string& text, int, BalloonIcon) override {
        std::fprintf(stderr, "QuilletClient: %s\n", text.c_str());
    }
};

struct Located {
    ProjectRecord* project = nullptr;
    std::string path;  // in the project, '/'-separated; "" for its root
};

// The project whose folder holds path (made absolute against the current folder).
std::optional<Located> Locate(const std::vector<std::unique_ptr<ProjectRecord>>& projects, const std::string& path) {
    const std::string absolute = platform::AbsolutePath(path);
    for (const std::unique_ptr<ProjectRecord>& p : projects) {
        const std::string root = platform::AbsolutePath(p->rootFolder);
        if (absolute == root) return Located{p.get(), ""};
        if (absolute.size() > root.size() && absolute.compare(0, root.size(), root) == 0 && absolute[root.size()] == '/')
            return Located{p.get(), absolute.substr(root.size() + 1)};
    }
    return std::nullopt;
}

std::int64_t NowUnixNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What one run holds: the configuration, the way to the server and the texts.
class HistoryRun {
public:
    HistoryRun(const ClientTexts& texts, const ClientOptions& options)
        : texts_(texts), timings_(options.shortTiming ? ShortTimings() : RealTimings()),
          base_(sync::DetermineBaseFolder(options.baseFolder)) {}

    // false (the reason printed) when no project can be looked at.
    bool Start() {
        sync::WebAddressResolver resolver(texts_.site);
        StderrReport report;
        configuration_ = ReadConfiguration(base_, texts_.site, texts_.messages, resolver, report);
        if (!configuration_.refusal.empty()) std::fprintf(stderr, "QuilletClient: %s\n", configuration_.refusal.c_str());
        if (configuration_.projects.empty()) {
            std::fprintf(stderr, "QuilletClient: %s '%s'\n",
                         sync::Text(texts_.messages, sync::HistoryText::NoProjects).c_str(), base_.c_str());
            return false;
        }
        const ClientSettings& settings = configuration_.settings;
        shared_.SetServerAddress(settings.resolvedServerAddress);
        shared_.serverPort.store(static_cast<std::uint16_t>(settings.serverListenPort));
        relay_ = std::make_unique<sync::ClientRelay>(texts_.site, shared_, settings);
        relay_->Start();
        for (const auto& p : configuration_.projects) p->clientName = settings.LoginName();
        return true;
    }

    std::optional<Located> Find(const std::string& path) const {
        auto found = Locate(configuration_.projects, path);
        if (!found)
            std::fprintf(stderr, "QuilletClient: '%s' %s\n", path.c_str(),
                         sync::Text(texts_.messages, sync::HistoryText::NoProjectFolder).c_str());
        return found;
    }
    const std::vector<std::unique_ptr<ProjectRecord>>& Projects() const { return configuration_.projects; }

    // Runs work with the project's history, the server's trash in it when it can be reached.
    template <typename Work>
    int With(const ProjectRecord& project, Work work) {
        const ClientSettings& settings = configuration_.settings;
        const sync::HistoryServer server{{shared_, timings_.protocol, texts_.messages, texts_.site},
                                         &relay_->Route(), settings.installationKey,
                                         settings.peerFeatures ? protocol::feature::kAllKnown : 0u};
        sync::HistoryConnection connection(server, project);
        protocol::ServerTrash* look = connection.Open() ? connection.Look() : nullptr;
        const SystemLocalClock clock;
        const sync::LocalTrash trash(base_, project.projectName, clock);
        sync::VersionHistory history(trash, platform::AbsolutePath(project.rootFolder), base_ + "/Temp", look);
        return work(history);
    }

    const MessageTable& Messages() const { return texts_.messages; }

private:
    const ClientTexts& texts_;
    ClientTimings timings_;
    std::string base_;
    ClientConfiguration configuration_;
    protocol::SharedValues shared_;
    std::unique_ptr<sync::ClientRelay> relay_;
};

std::string Joined(const std::string& folder, const std::string& rest) {
    if (folder.empty()) return rest;
    return rest.empty() ? folder : folder + "/" + rest;
}

int Restore(HistoryRun& run, const ClientOptions& options, const Located& at) {
    const MessageTable& m = run.Messages();
    std::optional<Located> target = at;
    if (options.restoreAs) {
        target = run.Find(*options.restoreAs);
        if (!target) return 2;
        if (target->project != at.project) {
            std::fprintf(stderr, "QuilletClient: '%s' %s\n", options.restoreAs->c_str(),
                         sync::Text(m, sync::HistoryText::UnsafeTarget).c_str());
            return 2;
        }
    }
    return run.With(*at.project, [&](sync::VersionHistory& history) {
        // A file's versions, or else the deleted files below a folder of that name.
        std::vector<std::pair<sync::HistoryEntry, std::string>> work;
        const std::vector<sync::HistoryEntry> versions = at.path.empty() ? std::vector<sync::HistoryEntry>{}
                                                                         : history.Versions(at.path);
        if (!versions.empty()) {
            const std::size_t n = static_cast<std::size_t>(options.version.value_or(1));
            if (n > versions.size()) {
                std::fprintf(stderr, "QuilletClient: %s\n", sync::Text(m, sync::HistoryText::NoSuchVersion).c_str());
                return 1;
            }
            work.emplace_back(versions[n - 1], target->path);
        } else if (!options.version) {
            for (const sync::DeletedEntry& d : history.Deleted(at.path)) {
                const std::string rest = at.path.empty() ? d.newest.path : d.newest.path.substr(at.path.size() + 1);
                work.emplace_back(d.newest, Joined(target->path, rest));
            }
        }
        if (!history.ServerReached()) PrintServerUnreached(m, stderr);
        if (work.empty()) {
            std::fprintf(stderr, "QuilletClient: %s\n",
                         sync::Text(m, versions.empty() && !options.version ? sync::HistoryText::NoDeleted
                                                                            : sync::HistoryText::NoVersions)
                             .c_str());
            return 1;
        }
        int status = 0;
        for (const auto& [version, path] : work) {
            const bool stood = platform::Exists(platform::AbsolutePath(at.project->rootFolder) + "/" + path);
            const sync::RestoreResult result = history.Restore(version, path, NowUnixNanos());
            PrintRestore(m, *at.project, path, result, stood, result == sync::RestoreResult::Restored ? stdout : stderr);
            if (result != sync::RestoreResult::Restored) status = 1;
        }
        return status;
    });
}

}  // namespace

int RunHistoryCommand(const ClientOptions& options) {
    const std::unique_ptr<ClientTexts> texts = LoadClientTexts();
    if (!texts) return 2;
    HistoryRun run(*texts, options);
    if (!run.Start()) return 2;
    const MessageTable& m = texts->messages;
    switch (options.mode) {
        case RunMode::History: {
            const auto at = run.Find(options.path);
            if (!at || at->path.empty()) return 2;
            return run.With(*at->project, [&](sync::VersionHistory& history) {
                const auto versions = history.Versions(at->path);
                if (!history.ServerReached()) PrintServerUnreached(m, stderr);
                PrintVersions(m, *at->project, at->path, versions, stdout);
                return 0;
            });
        }
        case RunMode::Deleted: {
            std::vector<Located> places;
            if (!options.path.empty()) {
                const auto at = run.Find(options.path);
                if (!at) return 2;
                places.push_back(*at);
            } else if (const auto here = Locate(run.Projects(), ".")) {
                places.push_back(*here);
            } else {
                for (const auto& p : run.Projects()) places.push_back({p.get(), ""});
            }
            for (const Located& at : places) {
                (void)run.With(*at.project, [&](sync::VersionHistory& history) {
                    const auto deleted = history.Deleted(at.path);
                    if (!history.ServerReached()) PrintServerUnreached(m, stderr);
                    PrintDeleted(m, *at.project, at.path, deleted, stdout);
                    return 0;
                });
            }
            return 0;
        }
        case RunMode::Restore: {
            const auto at = run.Find(options.path);
            if (!at) return 2;
            return Restore(run, options, *at);
        }
        default: return 2;
    }
}

}  // namespace quillet::app
