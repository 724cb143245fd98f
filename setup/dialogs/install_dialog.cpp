#include "setup/dialogs/install_dialog.h"

#include "setup/dialogs/install_job.h"
#include "setup/dialogs/setup_templates.h"
#include "setup/setup_slots.h"
#include "shared/message_table.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace quillet::setup {

CInstallDialog::CInstallDialog(SetupSession& session)
    : StepDialog(InstallTemplate(), session, slot::kConfigurationInProgress) {
    OnCommand(kInstallButton, [this] { Go(Step::Main); });
    SetControlText(kInstallButton, session_.messages[slot::kWait]);
    const bool started = session_.install.Start(
        session_.plan, session_.messages, this, [this](const std::string& text) { AppendLog(text); },
        [this] {
            finished_ = true;
            SetControlText(kInstallButton, session_.messages[slot::kDone]);
        });
    if (!started) {
        // Another installation still runs; this one is not begun.
        finished_ = true;
        SetControlText(kInstallButton, session_.messages[slot::kDone]);
    }
}

void CInstallDialog::AppendLog(const std::string& text) {
    auto* log = ControlAs<QTextEdit>(kInstallLog);
    if (log == nullptr) return;
    QTextDocument* document = log->document();
    if (document->blockCount() > kMaxLogLines) {
        QTextCursor first(document->firstBlock());
        first.select(QTextCursor::BlockUnderCursor);
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    QTextCharFormat green;
    green.setForeground(QColor(0, 127, 14));
    end.insertText(QString::fromStdString(text), green);
    // The latest line with text stays in view, not the blank spacer lines after it: scrolling to
    // the very end pushed the first lines of a complete run out at the top, though they fit.
    QTextBlock last = document->lastBlock();
    while (last.isValid() && last.text().trimmed().isEmpty() && last != document->firstBlock()) last = last.previous();
    QTextCursor shown(last);
    shown.movePosition(QTextCursor::EndOfBlock);
    log->setTextCursor(shown);
    log->ensureCursorVisible();
}

}  // namespace quillet::setup
