#pragma once
// CLoggingDialog (template 130): the client's log in colour, at most 100 lines, filtered by a
// level the user may change for upcoming lines. Created hidden; it only shows itself on 42768
// (kWmShowLogging) and hides again on "Hide" or closing, never being destroyed before shutdown.
// The lines come ready-made from the log-file writer, which has already written the files.

#include "client/sync/log_record.h"
#include "ui/template_dialog.h"

#include <functional>

#include <string>

class QMenu;
class QTextEdit;

namespace quillet::shell {

inline constexpr int kMaxLogLines = 100;

class CLoggingDialog final : public ui::TemplateDialog {
    Q_OBJECT

public:
    // Posts kWmClientStarted to mainDialog (when given) at the end of its initialisation.
    CLoggingDialog(const MessageTable& messages, LogLevel level, QObject* mainDialog);

    // Shows a formatted line in its level's colour: the oldest line goes when 100 are shown, and
    // the view follows the newest line unless the user is reading in it (the text has the focus).
    void AddLine(const std::string& line, LogLevel level);
    [[nodiscard]] LogLevel Level() const { return level_; }
    void SetLevel(LogLevel level);

    // 42768: allow showing, and show at the remembered size, raised and restored.
    void ShowWindow();
    // "Hide" and closing.
    void HideWindow();
    [[nodiscard]] bool ShowAllowed() const { return showAllowed_; }

    // Without a system tray the tray menu is reached from a button of this window, and hiding
    // minimises instead, so the client stays reachable.
    void OfferMenu(QMenu* menu);
    // What the "Restore files..." button opens.
    void OfferRestore(std::function<void()> open);

    [[nodiscard]] int LineCount() const { return lines_; }
    // Characters written since the last clear.
    [[nodiscard]] int EndPosition() const { return endPosition_; }
    [[nodiscard]] QTextEdit& TextControl() const;

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    // Enter does nothing; Escape and the close box hide the window.
    void OnOK() override {}
    void OnCancel() override { HideWindow(); }

private:
    void Clear();

    LogLevel level_;
    bool showAllowed_ = false;
    bool withoutTray_ = false;
    bool following_ = true;  // the newest line was added while the user was not reading
    QSize createdSize_;
    int lines_ = 0;
    int endPosition_ = 0;
};

}  // namespace quillet::shell
