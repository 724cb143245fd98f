#pragma once
// A Prompter for tests: answers from queues that the test fills, and records every question.
// A question without a queued answer (or with an answer its box does not offer) gets the
// box's closing answer or no path, and is marked unexpected, so a test can fail on it.

#include "ui/prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quillet::ui {

struct PromptRecord {
    enum class Kind { Message, OpenFile, SaveFile, ChooseFolder };
    Kind kind = Kind::Message;
    MessageRequest message;  // for Kind::Message
    FileRequest file;        // for OpenFile and SaveFile
    FolderRequest folder;    // for ChooseFolder
    bool unexpected = false;
};

class ScriptedPrompter final : public Prompter {
public:
    void QueueAnswer(MessageAnswer answer);
    // One answer for the next file or folder chooser; nothing stands for cancelling it.
    void QueuePath(std::optional<std::string> path);

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> OpenFile(const FileRequest& request) override;
    std::optional<std::string> SaveFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const FolderRequest& request) override;

    [[nodiscard]] const std::vector<PromptRecord>& Asked() const { return asked_; }
    // True when every question had a fitting answer and every queued answer was used.
    [[nodiscard]] bool AllAsScripted() const;

private:
    std::optional<std::string> NextPath(PromptRecord record);

    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<std::string>> paths_;
    std::vector<PromptRecord> asked_;
};

}  // namespace quillet::ui
