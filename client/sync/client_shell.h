#pragma once
// What the client core shows through its user side: the desktop window (tray, balloons, logging
// window) or the headless runner (standard output). Called on the user-interface thread only.

#include "client/sync/config_report.h"
#include "client/sync/log_record.h"
#include "protocol/transfer_progress.h"

#include <string>

namespace quillet::sync {

// The user's answer to the offer to create a project's missing root folder.
enum class RootOffer {
    Create,
    Leave,
    CannotAsk,  // no one to ask (no desktop): the core logs how to create it instead
};

class ClientShell : public ConfigReport {
public:
    // A formatted line ("<time> - <level>: <text>") that the logging window shows at its level.
    virtual void ShowLogLine(const std::string& line, LogLevel level) = 0;
    // The day of the month changed (the daily settings backup is due).
    virtual void DayChanged() = 0;
    // At the first tick, after the start balloon and before the projects start (the update check).
    virtual void BeforeProjectsStart() {}
    // The level the logging window filters upcoming lines by; the configured one unless the user
    // changed it there.
    [[nodiscard]] virtual LogLevel WindowLogLevel(LogLevel configured) const { return configured; }
    // A progress line of a long session that the window's level would hide: a shell whose output
    // is a journal (standard output) shows it all the same.
    virtual void ShowProgressLine(const std::string& line) { (void)line; }
    // The user paused or resumed a project (from the tray or the control socket).
    virtual void PauseChanged() {}
    // How far a large transfer has come; a shell without a status display lets it pass.
    virtual void ShowTransferProgress(const protocol::TransferProgress& progress) { (void)progress; }
    // The project's root folder is missing and no scan ever found a file in it: may it be made?
    [[nodiscard]] virtual RootOffer OfferToCreateRoot(const std::string& projectName, const std::string& rootFolder) {
        (void)projectName;
        (void)rootFolder;
        return RootOffer::CannotAsk;
    }
};

}  // namespace quillet::sync
