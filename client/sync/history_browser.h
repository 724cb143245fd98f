#pragma once
// HistoryBrowser: what the tray's "Restore files..." dialog asks of the client, so that the dialog
// holds no logic of its own: the projects, the files their trashes hold, a file's versions and a
// restore. ProjectHistoryBrowser is the client's: each call opens its own connection to the
// project's server (beside the project's sessions) and reads this PC's trash.

#include "client/sync/history_connection.h"
#include "client/sync/version_history.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {
class LocalClock;
class ProjectRecord;
}  // namespace quillet

namespace quillet::sync {

class HistoryBrowser {
public:
    virtual ~HistoryBrowser() = default;
    [[nodiscard]] virtual std::vector<std::string> ProjectNames() const = 0;
    // The project's root folder, against which a chosen target is made a project path.
    [[nodiscard]] virtual std::string ProjectRoot(std::size_t project) const = 0;
    [[nodiscard]] virtual std::vector<DeletedEntry> Files(std::size_t project) = 0;
    [[nodiscard]] virtual std::vector<HistoryEntry> Versions(std::size_t project, const std::string& path) = 0;
    [[nodiscard]] virtual RestoreResult Restore(std::size_t project, const HistoryEntry& version,
                                                const std::string& target) = 0;
};

class ProjectHistoryBrowser final : public HistoryBrowser {
public:
    // projects and clock must outlive the object, and so must what server refers to.
    ProjectHistoryBrowser(HistoryServer server, std::string baseFolder,
                          const std::vector<std::unique_ptr<ProjectRecord>>& projects, const LocalClock& clock);

    [[nodiscard]] std::vector<std::string> ProjectNames() const override;
    [[nodiscard]] std::string ProjectRoot(std::size_t project) const override;
    [[nodiscard]] std::vector<DeletedEntry> Files(std::size_t project) override;
    [[nodiscard]] std::vector<HistoryEntry> Versions(std::size_t project, const std::string& path) override;
    [[nodiscard]] RestoreResult Restore(std::size_t project, const HistoryEntry& version,
                                        const std::string& target) override;

private:
    template <typename Work>
    auto With(std::size_t project, Work work);

    HistoryServer server_;
    std::string baseFolder_;
    const std::vector<std::unique_ptr<ProjectRecord>>& projects_;
    const LocalClock& clock_;
};

}  // namespace quillet::sync
