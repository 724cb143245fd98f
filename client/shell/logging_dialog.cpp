#include "client/shell/logging_dialog.h"

#include "client/shell/shell_events.h"
#include "client/shell/shell_slots.h"
#include "client/shell/shell_templates.h"
#include "client/sync/history_texts.h"
#include "shared/message_table.h"
#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace quillet::shell {
namespace {

QColor LevelColour(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return {255, 0, 0};
        case LogLevel::Warning: return {255, 144, 0};
        case LogLevel::Info: break;
    }
    return {0, 127, 14};
}

int RadioOf(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return kErrorRadio;
        case LogLevel::Warning: return kWarningRadio;
        case LogLevel::Info: break;
    }
    return kInfoRadio;
}

}  // namespace

CLoggingDialog::CLoggingDialog(const MessageTable& messages, LogLevel level, QObject* mainDialog)
    : ui::TemplateDialog(LoggingDialogTemplate(), messages, nullptr), level_(level) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetIcon(kIconClient);
    SetWindowText(messages[slot::kProductName] + " " + messages[slot::kClient] + " - " + messages[slot::kLogOutput]);
    TextControl().setLineWrapMode(QTextEdit::NoWrap);
    TextControl().setFocusPolicy(Qt::ClickFocus);
    for (const LogLevel value : {LogLevel::Error, LogLevel::Warning, LogLevel::Info}) {
        auto* radio = ControlAs<QRadioButton>(RadioOf(value));
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on) level_ = value;
        });
    }
    // The text is laid out after it was added: the view follows once the range has grown.
    QScrollBar* bar = TextControl().verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following_) bar->setValue(maximum);
    });
    SetControlText(kRestoreFilesButton, sync::Text(messages, sync::HistoryText::RestoreFiles));
    OnCommand(kClearButton, [this] { Clear(); });
    OnCommand(kHideButton, [this] { HideWindow(); });
    // Asking to show the window here is suppressed: showing is not allowed yet.
    show();
    createdSize_ = size();
    SetLevel(level);
    if (mainDialog != nullptr) QCoreApplication::postEvent(mainDialog, new QEvent(EventType(kWmClientStarted)));
}

QTextEdit& CLoggingDialog::TextControl() const { return *ControlAs<QTextEdit>(kLogText); }

void CLoggingDialog::SetLevel(LogLevel level) {
    level_ = level;
    ControlAs<QRadioButton>(RadioOf(level))->setChecked(true);
}

void CLoggingDialog::setVisible(bool visible) {
    if (visible && !showAllowed_) return;
    ui::TemplateDialog::setVisible(visible);
}

bool CLoggingDialog::event(QEvent* event) {
    if (event->type() == EventType(kWmShowLogging)) {
        ShowWindow();
        return true;
    }
    return ui::TemplateDialog::event(event);
}

void CLoggingDialog::ShowWindow() {
    showAllowed_ = true;
    resize(createdSize_);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The text takes the focus only when the user clicks into it to read.
    Control(kHideButton)->setFocus();
}

void CLoggingDialog::HideWindow() {
    if (withoutTray_) {
        showMinimized();
        return;
    }
    showAllowed_ = false;
    hide();
}

void CLoggingDialog::OfferMenu(QMenu* menu) {
    withoutTray_ = true;
    auto* button = ControlAs<QPushButton>(kMenuButton);
    button->setMenu(menu);
    button->setVisible(true);
}

void CLoggingDialog::OfferRestore(std::function<void()> open) { OnCommand(kRestoreFilesButton, std::move(open)); }

void CLoggingDialog::Clear() {
    TextControl().clear();
    lines_ = 0;
    endPosition_ = 0;
}

void CLoggingDialog::AddLine(const std::string& line, LogLevel level) {
    QTextEdit& edit = TextControl();
    QTextDocument& document = *edit.document();
    // Decided before the text changes: the layout grows the scroll range while the line goes in.
    following_ = !edit.hasFocus();
    if (lines_ >= kMaxLogLines) {
        // The oldest line goes with its line break.
        QTextCursor first(&document);
        first.movePosition(QTextCursor::Start);
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        endPosition_ -= static_cast<int>(first.selectedText().size()) + 1;  // the paragraph break reads as one character
        first.removeSelectedText();
        --lines_;
    }
    QTextCharFormat format;
    format.setForeground(LevelColour(level));
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    const QString text = ui::ToQString(line);
    if (lines_ > 0) end.insertBlock();
    end.insertText(text, format);
    ++lines_;
    endPosition_ += static_cast<int>(text.size()) + 2;  // the line with carriage return and line feed
    if (following_) edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
}

}  // namespace quillet::shell
