#pragma once
// BalloonWindow: the one balloon tip of the client, our own small window near the taskbar with a
// title, an icon, the text and a close button. While it is shown it watches every event of the
// application (as hooks would): the first key press other than Shift, Ctrl or Alt closes it (Tab,
// Enter, Escape, the arrows and F1 to F24 are swallowed, other keys go on to the application), so
// does a mouse button press or wheel turn in any of the client's windows, and its display time.
// The owner closes it on its own activation changes. User-interface thread only.

#include "client/sync/config_report.h"

#include <QTimer>
#include <QWidget>

#include <string>

class QLabel;

namespace quillet::shell {

inline constexpr std::size_t kBalloonTextLength = 3998;
inline constexpr std::size_t kBalloonTitleLength = 498;

class BalloonWindow final : public QWidget {
    Q_OBJECT

public:
    BalloonWindow();
    ~BalloonWindow() override;

    // Closes the balloon shown before, then shows this one with its tip at point (screen
    // coordinates) for `seconds` (0: until something closes it). Nothing is shown for an empty text.
    void ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon, int seconds,
                     const QPoint& point);
    // Stops the timer, ends the watching and hides the window; nothing when none is shown.
    void CloseBalloon();

    [[nodiscard]] bool IsShown() const { return shown_; }
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString Text() const;
    [[nodiscard]] BalloonIcon Icon() const { return icon_; }
    [[nodiscard]] int Seconds() const { return seconds_; }

    // Whether a key closes the balloon, and whether it is then kept from the application.
    [[nodiscard]] static bool KeyCloses(int key);
    [[nodiscard]] static bool KeySwallowed(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* iconLabel_;
    QLabel* titleLabel_;
    QLabel* textLabel_;
    QTimer displayTimer_;
    bool shown_ = false;
    BalloonIcon icon_ = BalloonIcon::Information;
    int seconds_ = 0;
};

}  // namespace quillet::shell
