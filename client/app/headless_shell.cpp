#include "client/app/headless_shell.h"

#include "client/maintenance/settings_backup.h"
#include "client/sync/client_core.h"

namespace quillet::app {

void HeadlessShell::ShowLogLine(const std::string& line, LogLevel) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void HeadlessShell::ShowBalloon(const std::string& text, int, BalloonIcon icon) {
    if (!balloons_) return;
    std::fprintf(out_, "[%s] %s\n", icon == BalloonIcon::Error ? "balloon error" : "balloon", text.c_str());
    std::fflush(out_);
}

void HeadlessShell::KeepMaintenance(const HeadlessMaintenance& maintenance, sync::ClientCore& core) {
    maintenance_ = &maintenance;
    core_ = &core;
}

void HeadlessShell::DayChanged() {
    if (maintenance_ == nullptr) return;
    (void)maintenance::BackupSettings(core_->State().baseFolder, maintenance_->clock.Now());
}

void HeadlessShell::BeforeProjectsStart() {
    if (maintenance_ == nullptr) return;
    const std::optional<std::string> notice =
        maintenance::CheckForUpdate(maintenance_->fetchWebBody, maintenance_->messages);
    if (!notice) return;
    core_->LogNow(LogLevel::Warning, *notice, sync::ClientCore::Show::Always);
    ShowBalloon(*notice, kBriefBalloonSeconds, BalloonIcon::Error);
}

}  // namespace quillet::app
