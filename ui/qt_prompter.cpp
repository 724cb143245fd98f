#include "ui/qt_prompter.h"

#include "ui/qt_text.h"

#include <QFileDialog>
#include <QStringList>

namespace quillet::ui {
namespace {

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

std::optional<std::string> ChosenPath(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return ToUtf8(path);
}

}  // namespace

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return QMessageBox::Ok;
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton QtButton(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok:
            return QMessageBox::Ok;
        case MessageAnswer::Cancel:
            return QMessageBox::Cancel;
        case MessageAnswer::Yes:
            return QMessageBox::Yes;
        case MessageAnswer::No:
            return QMessageBox::No;
        case MessageAnswer::Retry:
            return QMessageBox::Retry;
    }
    return QMessageBox::NoButton;
}

MessageAnswer AnswerFromQt(int button, MessageButtons buttons) {
    for (const MessageAnswer answer : {MessageAnswer::Ok, MessageAnswer::Cancel, MessageAnswer::Yes,
                                       MessageAnswer::No, MessageAnswer::Retry}) {
        if (button == QtButton(answer) && BoxOffers(buttons, answer)) {
            return answer;
        }
    }
    return ClosingAnswer(buttons);
}

QString QtFileFilter(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& filter : filters) {
        QStringList patterns = ToQString(filter.patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        parts.append(ToQString(filter.description) + QStringLiteral(" (") +
                     patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return parts.join(QStringLiteral(";;"));
}

MessageAnswer QtPrompter::ShowMessage(const MessageRequest& request) {
    QMessageBox box(QtIcon(request.icon), ToQString(request.title), ToQString(request.text),
                    QtButtons(request.buttons), parent_);
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(QtButton(ClosingAnswer(request.buttons)));
    return AnswerFromQt(box.exec(), request.buttons);
}

std::optional<std::string> QtPrompter::OpenFile(const FileRequest& request) {
    return ChosenPath(QFileDialog::getOpenFileName(parent_, ToQString(request.title),
                                                   ToQString(request.initialPath),
                                                   QtFileFilter(request.filters)));
}

std::optional<std::string> QtPrompter::SaveFile(const FileRequest& request) {
    return ChosenPath(QFileDialog::getSaveFileName(parent_, ToQString(request.title),
                                                   ToQString(request.initialPath),
                                                   QtFileFilter(request.filters)));
}

std::optional<std::string> QtPrompter::ChooseFolder(const FolderRequest& request) {
    return ChosenPath(QFileDialog::getExistingDirectory(parent_, ToQString(request.title),
                                                        ToQString(request.initialFolder)));
}

}  // namespace quillet::ui
