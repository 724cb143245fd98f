#include "client/app/history_printer.h"

#include "client/sync/core_slots.h"
#include "client/sync/history_format.h"
#include "client/sync/history_texts.h"
#include "client/sync/project_record.h"
#include "shared/message_table.h"

namespace quillet::app {
namespace {

using sync::HistoryText;

std::string Heading(const MessageTable& m, const ProjectRecord& project) {
    return m[sync::core_slot::kProject] + " '" + project.projectName + "'";
}

std::string Details(const MessageTable& m, const sync::HistoryEntry& e) {
    return sync::TrashedText(e) + "  " + sync::Text(m, HistoryText::Modified) + " " +
           sync::LocalTimeText(e.modifiedUnixNanos) + "  " + std::to_string(e.size) + " " +
           sync::Text(m, HistoryText::Bytes) + "  " + sync::WhereText(m, e) + "  " +
           e.digest;
}

}  // namespace

void PrintVersions(const MessageTable& m, const ProjectRecord& project, const std::string& path,
                   const std::vector<sync::HistoryEntry>& versions, std::FILE* out) {
    std::fprintf(out, "%s: %s '%s'\n", Heading(m, project).c_str(), sync::Text(m, HistoryText::VersionsOf).c_str(),
                 path.c_str());
    if (versions.empty()) std::fprintf(out, "  %s\n", sync::Text(m, HistoryText::NoVersions).c_str());
    for (std::size_t i = 0; i < versions.size(); ++i)
        std::fprintf(out, "  %zu  %s\n", i + 1, Details(m, versions[i]).c_str());
}

void PrintDeleted(const MessageTable& m, const ProjectRecord& project, const std::string& folder,
                  const std::vector<sync::DeletedEntry>& deleted, std::FILE* out) {
    std::fprintf(out, "%s: %s '%s'\n", Heading(m, project).c_str(), sync::Text(m, HistoryText::DeletedBelow).c_str(),
                 folder.empty() ? "/" : folder.c_str());
    if (deleted.empty()) std::fprintf(out, "  %s\n", sync::Text(m, HistoryText::NoDeleted).c_str());
    for (const sync::DeletedEntry& d : deleted)
        std::fprintf(out, "  %s  %zu %s  %s\n", d.newest.path.c_str(), d.versions,
                     sync::Text(m, HistoryText::VersionsCount).c_str(), Details(m, d.newest).c_str());
}

void PrintServerUnreached(const MessageTable& m, std::FILE* out) {
    std::fprintf(out, "QuilletClient: %s\n", sync::Text(m, HistoryText::ServerUnreached).c_str());
}

void PrintRestore(const MessageTable& m, const ProjectRecord& project, const std::string& path,
                  sync::RestoreResult result, bool stood, std::FILE* out) {
    std::string line = Heading(m, project) + ": '" + path + "' " + sync::RestoreResultText(m, result);
    if (result == sync::RestoreResult::Restored && stood) line += "; " + sync::Text(m, HistoryText::CurrentKept);
    std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace quillet::app
