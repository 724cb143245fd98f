#pragma once
// HeadlessShell: the client's user side without a window. Log lines that the logging window
// would show go to standard output; balloons too, when the configuration switches them on.

#include "client/sync/client_shell.h"

#include <cstdio>

namespace quillet::app {

class HeadlessShell final : public sync::ClientShell {
public:
    explicit HeadlessShell(std::FILE* out) : out_(out) {}
    void ShowLogLine(const std::string& line, LogLevel level) override;
    void ShowBalloon(const std::string& text, int seconds, BalloonIcon icon) override;
    void DayChanged() override {}
    // Set once the configuration has been read.
    void SetBalloonsShown(bool shown) { balloons_ = shown; }

private:
    std::FILE* out_;
    bool balloons_ = false;
};

}  // namespace quillet::app
