#include "ui/scripted_prompter.h"

#include <algorithm>

namespace quillet::ui {

void ScriptedPrompter::QueueAnswer(MessageAnswer answer) {
    answers_.push_back(answer);
}

void ScriptedPrompter::QueuePath(std::optional<std::string> path) {
    paths_.push_back(std::move(path));
}

MessageAnswer ScriptedPrompter::ShowMessage(const MessageRequest& request) {
    PromptRecord record;
    record.kind = PromptRecord::Kind::Message;
    record.message = request;
    MessageAnswer answer = ClosingAnswer(request.buttons);
    if (answers_.empty()) {
        record.unexpected = true;
    } else {
        const MessageAnswer scripted = answers_.front();
        answers_.pop_front();
        if (BoxOffers(request.buttons, scripted)) {
            answer = scripted;
        } else {
            record.unexpected = true;
        }
    }
    asked_.push_back(std::move(record));
    return answer;
}

std::optional<std::string> ScriptedPrompter::OpenFile(const FileRequest& request) {
    PromptRecord record;
    record.kind = PromptRecord::Kind::OpenFile;
    record.file = request;
    return NextPath(std::move(record));
}

std::optional<std::string> ScriptedPrompter::SaveFile(const FileRequest& request) {
    PromptRecord record;
    record.kind = PromptRecord::Kind::SaveFile;
    record.file = request;
    return NextPath(std::move(record));
}

std::optional<std::string> ScriptedPrompter::ChooseFolder(const FolderRequest& request) {
    PromptRecord record;
    record.kind = PromptRecord::Kind::ChooseFolder;
    record.folder = request;
    return NextPath(std::move(record));
}

std::optional<std::string> ScriptedPrompter::NextPath(PromptRecord record) {
    std::optional<std::string> path;
    if (paths_.empty()) {
        record.unexpected = true;
    } else {
        path = std::move(paths_.front());
        paths_.pop_front();
    }
    asked_.push_back(std::move(record));
    return path;
}

bool ScriptedPrompter::AllAsScripted() const {
    const bool anyUnexpected = std::any_of(asked_.begin(), asked_.end(),
                                           [](const PromptRecord& r) { return r.unexpected; });
    return !anyUnexpected && answers_.empty() && paths_.empty();
}

}  // namespace quillet::ui
