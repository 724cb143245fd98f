#include "client/shell/tray_status.h"

#include "client/shell/shell_texts.h"
#include "shared/message_table.h"

#include <algorithm>

namespace quillet::shell {
namespace {

constexpr int kErrorSlot = 23;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // one UTF-16 unit
// How far back a cut looks for the end of a word before it cuts inside one.
constexpr std::size_t kWordCutReach = 16;
constexpr const char* kUpArrow = "\xE2\x86\x91";    // one UTF-16 unit each
constexpr const char* kDownArrow = "\xE2\x86\x93";
// A name cut to fewer units than this says nothing: the tooltip is then cut as any other.
constexpr std::size_t kShortestName = 4;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// "45 %" when the total is known, "34 MB" when it is not; empty before anything has moved of a
// file too small to report steps.
std::string AmountText(const protocol::TransferProgress& p) {
    if (p.done <= 0) return {};
    const int percent = p.Percent();
    if (percent >= 0) return std::to_string(percent) + " %";
    return std::to_string(p.done / (1024 * 1024)) + " MB";
}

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
    // A transfer whose end was never reported (a thread that ended at shutdown) goes with its session.
    if (!running) transfers_.clear();
    running_ = running;
}

void TrayStatus::OnTransferProgress(const protocol::TransferProgress& progress) {
    std::erase_if(transfers_, [&](const protocol::TransferProgress& t) { return t.slot == progress.slot; });
    if (!progress.finished) transfers_.push_back(progress);
}

TrayState TrayStatus::State() const {
    // A pause the user chose says more than an error from before it; a session still ending shows.
    if (paused_ && !running_) return TrayState::Paused;
    if (errorSeen_) return TrayState::Error;
    return running_ ? TrayState::Syncing : TrayState::Idle;
}

std::string TrayStatus::Tooltip(const std::string& title, const MessageTable& messages) const {
    std::string text = title;
    switch (State()) {
        case TrayState::Idle: break;
        case TrayState::Paused: return CutToUtf16Units(text + ": " + TextOf(messages, ShellText::Paused), kTooltipLength);
        case TrayState::Syncing: text += ": " + TextOf(messages, ShellText::Synchronising); break;
        case TrayState::Error: text += ": " + messages[kErrorSlot]; break;
    }
    if (State() == TrayState::Syncing && !transfers_.empty()) {
        std::string shown = TransferTooltip(text);
        if (!shown.empty()) return shown;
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

std::string TrayStatus::TransferTooltip(const std::string& title) const {
    const protocol::TransferProgress& p = transfers_.back();
    const std::string head =
        title + " - " + (p.way == protocol::TransferWay::Upload ? kUpArrow : kDownArrow) + " ";
    const std::string amount = AmountText(p);
    const std::string tail = amount.empty() ? std::string() : " " + amount;
    const std::size_t used = Utf16Units(head) + Utf16Units(tail);
    if (used + kShortestName > kTooltipLength) return {};
    const std::size_t room = kTooltipLength - used;
    if (Utf16Units(p.name) <= room) return head + p.name + tail;
    return head + kEllipsis + LastUtf16Units(p.name, room - 1) + tail;
}

std::size_t Utf16Units(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::string LastUtf16Units(const std::string& text, std::size_t units) {
    std::size_t used = 0;
    std::size_t start = text.size();
    while (start > 0) {
        // The lead byte of the character that ends at start.
        std::size_t lead = start - 1;
        while (lead > 0 && IsContinuation(static_cast<unsigned char>(text[lead])) && start - lead < 4) --lead;
        const std::size_t length = start - lead;
        const std::size_t cost = length == 4 ? 2 : 1;
        if (used + cost > units) break;
        used += cost;
        start = lead;
    }
    return text.substr(start);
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
