#include "client/sync/status_report.h"

#include "client/sync/status_texts.h"
#include "shared/message_table.h"

#include <cmath>
#include <cstdio>

namespace quillet::sync {
namespace {

constexpr int kProjectSlot = 28;

std::string CountsText(const TransferCounts& c, const MessageTable& m) {
    return std::to_string(c.sent) + " " + Text(m, StatusText::Sent) + ", " + std::to_string(c.received) + " " +
           Text(m, StatusText::Received) + ", " + std::to_string(c.deleted) + " " + Text(m, StatusText::Deleted) +
           ", " + std::to_string(c.conflicts) + " " + Text(m, StatusText::Conflicts);
}

std::string ResultText(const CycleReport& r, const MessageTable& m) {
    switch (r.Outcome()) {
        case CycleOutcome::Succeeded: return Text(m, StatusText::Success);
        case CycleOutcome::Paused: return Text(m, StatusText::PausedByUser);
        case CycleOutcome::Failed: break;
    }
    return Text(m, StatusText::Failed);
}

bool InError(const ProjectStatusView& p) {
    return !p.paused && p.history.last && p.history.last->Outcome() == CycleOutcome::Failed;
}

std::string StateText(const ProjectStatusView& p, const MessageTable& m) {
    if (p.paused) return Text(m, StatusText::Paused);
    if (p.running) {
        std::string text = Text(m, StatusText::Syncing);
        if (!p.running->tally.current.empty()) text += ": " + p.running->tally.current;
        if (p.running->tally.filesLeft > 0) text += (p.running->tally.current.empty() ? ": " : "; ") + ProgressText(*p.running, m);
        return text;
    }
    const ProjectHistory& h = p.history;
    if (InError(p)) return Text(m, StatusText::Error) + ": " + h.last->error;
    if (h.last && h.last->Outcome() == CycleOutcome::Succeeded)
        return Text(m, StatusText::AllSynced) + ", " + Text(m, StatusText::LastSuccess) + " " + TimeText(*h.lastSuccess);
    if (h.lastSuccess) return Text(m, StatusText::LastSuccess) + " " + TimeText(*h.lastSuccess);
    return Text(m, StatusText::Idle);
}

}  // namespace

std::string TimeText(const platform::LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string SizeText(std::int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes < 0 ? 0 : bytes) + " B";
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

std::string DurationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds >= 3600) return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
    if (seconds >= 60) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    return std::to_string(seconds) + " s";
}

std::string ProgressText(const LiveProgress& p, const MessageTable& m) {
    std::string text = std::to_string(p.tally.filesLeft) + " " + Text(m, StatusText::FilesLeft) + " (" +
                       SizeText(p.tally.bytesLeft) + ")";
    if (p.bytesPerSecond && *p.bytesPerSecond > 0.0) {
        text += ", " + SizeText(static_cast<std::int64_t>(*p.bytesPerSecond)) + "/s";
        const double eta = static_cast<double>(p.tally.bytesLeft) / *p.bytesPerSecond;
        if (std::isfinite(eta) && eta < 1e9)
            text += ", " + Text(m, StatusText::TimeLeft) + " " + DurationText(static_cast<std::int64_t>(std::ceil(eta)));
    }
    return text;
}

StatusView ViewOfFile(const StatusFileContent& content) {
    StatusView view;
    view.clientStarted = content.clientStarted;
    for (const ProjectHistory& h : content.projects) view.projects.push_back(ProjectStatusView{h, h.paused, std::nullopt});
    return view;
}

bool AllWell(const StatusView& view) {
    if (view.projects.empty()) return false;
    for (const ProjectStatusView& p : view.projects) {
        if (InError(p)) return false;
        if (!p.paused && !p.history.last && !p.running) return false;
    }
    return true;
}

std::string FormatStatus(const StatusView& view, const MessageTable& m) {
    std::string text;
    for (const ProjectStatusView& p : view.projects) {
        const ProjectHistory& h = p.history;
        text += m[kProjectSlot] + " '" + h.project + "': " + StateText(p, m) + "\n";
        if (h.last)
            text += "  " + Text(m, StatusText::LastCycle) + " " + TimeText(h.last->ended) + ": " + ResultText(*h.last, m) +
                    ", " + CountsText(h.last->Counts(), m) + "\n";
        if (h.lastTransferAt)
            text += "  " + Text(m, StatusText::LastTransfer) + " " + TimeText(*h.lastTransferAt) + ": " +
                    CountsText(h.lastTransfer, m) + "\n";
        if (!h.recent.empty())
            text += "  " + Text(m, StatusText::RecentCycles) + " " + std::to_string(h.recent.size()) + ": " +
                    CountsText(h.RecentTotal(), m) + "\n";
        if (view.clientStarted)
            text += "  " + Text(m, StatusText::SinceStart) + " " + TimeText(*view.clientStarted) + ": " +
                    CountsText(h.sinceStart, m) + "\n";
        if (h.lastErrorAt)
            text += "  " + Text(m, StatusText::LastError) + " " + TimeText(*h.lastErrorAt) + ": " + h.lastError + "\n";
    }
    return text;
}

}  // namespace quillet::sync
