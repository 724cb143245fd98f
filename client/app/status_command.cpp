#include "client/app/status_command.h"

#include "client/app/client_texts.h"

#include "client/sync/base_folder.h"
#include "client/sync/client_status_file.h"
#include "client/sync/core_slots.h"
#include "client/sync/sync_log.h"
#include "platform/file_system.h"
#include "shared/message_table.h"

namespace quillet::app {
namespace {

constexpr int kSuccessSlot = 7;
constexpr int kFailedSlot = 8;

std::string Line(const sync::CycleReport& r, const MessageTable& m) {
    char ended[32];
    std::snprintf(ended, sizeof ended, "%04d-%02d-%02d %02d:%02d:%02d", r.ended.year, r.ended.month, r.ended.day,
                  r.ended.hour, r.ended.minute, r.ended.second);
    std::string line = m[sync::core_slot::kProject] + " '" + r.project + "': " + ended + ", " +
                       m[r.succeeded ? kSuccessSlot : kFailedSlot] + ", " + std::to_string(r.sent) + " " +
                       sync::Text(m, sync::EngineText::StatusSent) + ", " + std::to_string(r.received) + " " +
                       sync::Text(m, sync::EngineText::StatusReceived);
    if (!r.error.empty()) line += "; " + sync::Text(m, sync::EngineText::StatusError) + ": " + r.error;
    return line;
}

}  // namespace

int PrintClientStatus(const std::string& baseFolder, const MessageTable& messages, std::FILE* out) {
    const std::string path = sync::StatusFilePath(baseFolder);
    if (!platform::Exists(path)) {
        std::fprintf(out, "%s '%s'\n", sync::Text(messages, sync::EngineText::StatusNoCycle).c_str(),
                     baseFolder.c_str());
        return 1;
    }
    const auto reports = sync::ReadStatusFile(path);
    if (!reports) {
        std::fprintf(out, "%s: '%s'\n", sync::Text(messages, sync::EngineText::StatusUnreadable).c_str(),
                     path.c_str());
        return 2;
    }
    if (reports->empty()) {
        std::fprintf(out, "%s '%s'\n", sync::Text(messages, sync::EngineText::StatusNoCycle).c_str(),
                     baseFolder.c_str());
        return 1;
    }
    bool allSucceeded = true;
    for (const sync::CycleReport& r : *reports) {
        std::fprintf(out, "%s\n", Line(r, messages).c_str());
        allSucceeded = allSucceeded && r.succeeded;
    }
    return allSucceeded ? 0 : 1;
}

int RunStatus(const std::optional<std::string>& baseFolder) {
    const std::unique_ptr<ClientTexts> texts = LoadClientTexts();
    if (!texts) return 2;
    return PrintClientStatus(sync::DetermineBaseFolder(baseFolder), texts->messages, stdout);
}

}  // namespace quillet::app
