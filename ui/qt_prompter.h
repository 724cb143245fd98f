#pragma once
// The Prompter that asks the user through Qt's message box and file dialogs.

#include "ui/prompter.h"

#include <QMessageBox>
#include <QString>

#include <vector>

class QWidget;

namespace quillet::ui {

class QtPrompter final : public Prompter {
public:
    // `parent` (may be null) owns the windows while they show and must outlive the prompter.
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> OpenFile(const FileRequest& request) override;
    std::optional<std::string> SaveFile(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const FolderRequest& request) override;

private:
    QWidget* parent_;
};

// The pieces of the conversion to Qt, open for tests.
[[nodiscard]] QMessageBox::StandardButtons QtButtons(MessageButtons buttons);
[[nodiscard]] QMessageBox::StandardButton QtButton(MessageAnswer answer);
// The answer for the button Qt reports; anything else is the box's closing answer.
[[nodiscard]] MessageAnswer AnswerFromQt(int button, MessageButtons buttons);
// "XML files (*.xml);;Text (*.txt *.log)"; empty for no filters.
[[nodiscard]] QString QtFileFilter(const std::vector<FileFilter>& filters);

}  // namespace quillet::ui
