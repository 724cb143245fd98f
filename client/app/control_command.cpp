#include "client/app/control_command.h"

#include "client/app/client_texts.h"
#include "client/control/control_server.h"
#include "client/sync/base_folder.h"
#include "client/sync/status_texts.h"

#include <cstdio>

namespace quillet::app {
namespace {

// A status of many projects is built while the client's loop waits; the client's own limit for
// its answer comes first.
constexpr int kAnswerWaitMs = 15000;

}  // namespace

std::optional<int> AskAndPrint(const std::string& baseFolder, const control::ControlRequest& request) {
    using control::ControlResult;
    const std::optional<control::ControlReply> reply =
        control::AskRunningClient(control::ControlSocketPath(baseFolder), request, kAnswerWaitMs);
    if (!reply) return std::nullopt;
    const bool refusal = reply->result == ControlResult::Refused || reply->result == ControlResult::BadRequest ||
                         reply->result == ControlResult::Busy;
    std::string text = reply->text;
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (refusal) std::fprintf(stderr, "QuilletClient: %s", text.c_str());
    else std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    switch (reply->result) {
        case ControlResult::Done: return 0;
        case ControlResult::UnknownProject:
        case ControlResult::BadRequest: return 2;
        default: return 1;
    }
}

int RunControl(const ClientOptions& options) {
    const std::unique_ptr<ClientTexts> texts = LoadClientTexts();
    if (!texts) return 2;
    const std::string base = sync::DetermineBaseFolder(options.baseFolder);
    if (const std::optional<int> answered = AskAndPrint(base, options.request)) return *answered;
    std::fprintf(stderr, "QuilletClient: %s '%s'\n", sync::Text(texts->messages, sync::StatusText::NoClientRunning).c_str(),
                 base.c_str());
    return 1;
}

}  // namespace quillet::app
