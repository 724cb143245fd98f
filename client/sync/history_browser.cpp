#include "client/sync/history_browser.h"

#include "client/sync/local_clock.h"
#include "client/sync/project_record.h"
#include "platform/file_system.h"

#include <chrono>

namespace quillet::sync {

ProjectHistoryBrowser::ProjectHistoryBrowser(HistoryServer server, std::string baseFolder,
                                             const std::vector<std::unique_ptr<ProjectRecord>>& projects,
                                             const LocalClock& clock)
    : server_(std::move(server)), baseFolder_(std::move(baseFolder)), projects_(projects), clock_(clock) {}

std::vector<std::string> ProjectHistoryBrowser::ProjectNames() const {
    std::vector<std::string> names;
    for (const auto& p : projects_) names.push_back(p->projectName);
    return names;
}

std::string ProjectHistoryBrowser::ProjectRoot(std::size_t project) const {
    return project < projects_.size() ? platform::AbsolutePath(projects_[project]->rootFolder) : std::string();
}

template <typename Work>
auto ProjectHistoryBrowser::With(std::size_t project, Work work) {
    const ProjectRecord& record = *projects_.at(project);
    HistoryConnection connection(server_, record);
    protocol::ServerTrash* look = connection.Open() ? connection.Look() : nullptr;
    const LocalTrash trash(baseFolder_, record.projectName, clock_);
    VersionHistory history(trash, platform::AbsolutePath(record.rootFolder), baseFolder_ + "/Temp", look);
    return work(history);
}

std::vector<DeletedEntry> ProjectHistoryBrowser::Files(std::size_t project) {
    if (project >= projects_.size()) return {};
    return With(project, [](VersionHistory& h) { return h.Files(""); });
}

std::vector<HistoryEntry> ProjectHistoryBrowser::Versions(std::size_t project, const std::string& path) {
    if (project >= projects_.size()) return {};
    return With(project, [&](VersionHistory& h) { return h.Versions(path); });
}

RestoreResult ProjectHistoryBrowser::Restore(std::size_t project, const HistoryEntry& version, const std::string& target) {
    if (project >= projects_.size()) return RestoreResult::UnsafeTarget;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return With(project, [&](VersionHistory& h) { return h.Restore(version, target, now); });
}

}  // namespace quillet::sync
