#include "client/shell/tray_status.h"

#include "client/shell/shell_texts.h"
#include "shared/message_table.h"

namespace quillet::shell {
namespace {

constexpr int kErrorSlot = 23;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // one UTF-16 unit
// How far back a cut looks for the end of a word before it cuts inside one.
constexpr std::size_t kWordCutReach = 16;

// Bytes of the UTF-8 sequence that starts with lead (1 for a stray continuation byte).
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void TrayStatus::OnLogLine(LogLevel level, const std::string& text) {
    if (level == LogLevel::Error || level == LogLevel::Warning) lastProblem_ = text;
    if (level == LogLevel::Error) {
        errorSeen_ = true;
        detail_ = text;
    } else if (running_ && !errorSeen_) {
        detail_ = text;
    }
}

void TrayStatus::OnCycleFailed() {
    // An error line of this session already names what went wrong.
    if (!errorSeen_) detail_ = lastProblem_;
    errorSeen_ = true;
}

void TrayStatus::OnSyncRunning(bool running) {
    if (running && !running_) {
        // A new session starts with a clean slate; its own errors count from here.
        errorSeen_ = false;
        detail_.clear();
        lastProblem_.clear();
    }
    running_ = running;
}

TrayState TrayStatus::State() const {
    if (errorSeen_) return TrayState::Error;
    return running_ ? TrayState::Syncing : TrayState::Idle;
}

std::string TrayStatus::Tooltip(const std::string& title, const MessageTable& messages) const {
    std::string text = title;
    switch (State()) {
        case TrayState::Idle: break;
        case TrayState::Syncing: text += ": " + TextOf(messages, ShellText::Synchronising); break;
        case TrayState::Error: text += ": " + messages[kErrorSlot]; break;
    }
    if (State() != TrayState::Idle && !detail_.empty()) text += " - " + detail_;
    const std::string fits = CutToUtf16Units(text, kTooltipLength);
    if (fits.size() == text.size()) return text;
    // Cut cleanly: at the end of a word when one ends near the limit, and marked as cut.
    std::string cut = CutToUtf16Units(text, kTooltipLength - 1);
    const std::size_t blank = cut.find_last_of(' ');
    if (blank != std::string::npos && blank + kWordCutReach >= cut.size()) cut.erase(blank);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '-' || cut.back() == ':' || cut.back() == ','))
        cut.pop_back();
    return cut + kEllipsis;
}

std::string CutToUtf16Units(const std::string& text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        const std::size_t cost = length == 4 ? 2 : 1;  // beyond the BMP: a surrogate pair
        if (used + cost > units || i + length > text.size()) break;
        used += cost;
        i += length;
    }
    return text.substr(0, i);
}

}  // namespace quillet::shell
