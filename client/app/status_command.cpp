#include "client/app/status_command.h"

#include "client/app/client_texts.h"
#include "client/app/control_command.h"

#include "client/sync/base_folder.h"
#include "client/sync/client_status_file.h"
#include "client/sync/status_report.h"
#include "client/sync/sync_log.h"
#include "platform/file_system.h"
#include "shared/message_table.h"

namespace quillet::app {

int PrintClientStatus(const std::string& baseFolder, const MessageTable& messages, std::FILE* out) {
    const std::string path = sync::StatusFilePath(baseFolder);
    if (!platform::Exists(path)) {
        std::fprintf(out, "%s '%s'\n", sync::Text(messages, sync::EngineText::StatusNoCycle).c_str(),
                     baseFolder.c_str());
        return 1;
    }
    const auto content = sync::ReadStatusFile(path);
    if (!content) {
        std::fprintf(out, "%s: '%s'\n", sync::Text(messages, sync::EngineText::StatusUnreadable).c_str(),
                     path.c_str());
        return 2;
    }
    if (content->projects.empty()) {
        std::fprintf(out, "%s '%s'\n", sync::Text(messages, sync::EngineText::StatusNoCycle).c_str(),
                     baseFolder.c_str());
        return 1;
    }
    const sync::StatusView view = sync::ViewOfFile(*content);
    std::fputs(sync::FormatStatus(view, messages).c_str(), out);
    return sync::AllWell(view) ? 0 : 1;
}

int RunStatus(const std::optional<std::string>& baseFolder) {
    const std::unique_ptr<ClientTexts> texts = LoadClientTexts();
    if (!texts) return 2;
    const std::string base = sync::DetermineBaseFolder(baseFolder);
    if (const std::optional<int> answered = AskAndPrint(base, control::ControlRequest{control::ControlCommand::Status, {}}))
        return *answered;
    return PrintClientStatus(base, texts->messages, stdout);
}

}  // namespace quillet::app
