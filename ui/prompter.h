#pragma once
// What a program asks its user in a window of its own: message boxes and the file and folder
// choosers. Logic code takes a Prompter&, so that tests can answer in the user's place.

#include <optional>
#include <string>
#include <vector>

namespace quillet::ui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    std::string title;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

struct FileFilter {
    std::string description;  // "XML files"
    std::string patterns;     // "*.xml" or "*.xml;*.txt"
};

struct FileRequest {
    std::string title;
    std::string initialPath;  // a folder, or a file whose folder and name are proposed
    std::vector<FileFilter> filters;
};

struct FolderRequest {
    std::string title;
    std::string initialFolder;
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // The button the user chose; closing the box counts as its cancelling answer.
    [[nodiscard]] virtual MessageAnswer ShowMessage(const MessageRequest& request) = 0;
    // The chosen path, or nothing when the user cancelled.
    [[nodiscard]] virtual std::optional<std::string> OpenFile(const FileRequest& request) = 0;
    [[nodiscard]] virtual std::optional<std::string> SaveFile(const FileRequest& request) = 0;
    [[nodiscard]] virtual std::optional<std::string> ChooseFolder(const FolderRequest& request) = 0;
};

// The answer a box gives when it is closed without a choice: Cancel where the box has it, else
// No, else Ok.
[[nodiscard]] MessageAnswer ClosingAnswer(MessageButtons buttons);
// Whether `answer` is one of the buttons of `buttons`.
[[nodiscard]] bool BoxOffers(MessageButtons buttons, MessageAnswer answer);

}  // namespace quillet::ui
