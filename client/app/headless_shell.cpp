#include "client/app/headless_shell.h"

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

}  // namespace quillet::app
