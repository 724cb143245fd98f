#include "client/shell/balloon_window.h"

#include "client/shell/balloon_position.h"
#include "client/shell/tray_status.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

namespace quillet::shell {
namespace {

constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;

}  // namespace

BalloonWindow::BalloonWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      iconLabel_(new QLabel(this)),
      titleLabel_(new QLabel(this)),
      textLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("XBalloonMsg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The colours of the system's tooltips.
    QPalette colours = QToolTip::palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    titleLabel_->setFont(bold);
    textLabel_->setWordWrap(true);
    textLabel_->setMaximumWidth(kMaxTextWidth);
    textLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setTextFormat(Qt::PlainText);
    auto* close = new QToolButton(this);
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(close, &QToolButton::clicked, this, &BalloonWindow::CloseBalloon);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 8, 6, 10);
    layout->setHorizontalSpacing(8);
    layout->addWidget(iconLabel_, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(titleLabel_, 0, 1);
    layout->addWidget(close, 0, 2, Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(textLabel_, 1, 1, 1, 2);
    displayTimer_.setSingleShot(true);
    connect(&displayTimer_, &QTimer::timeout, this, &BalloonWindow::CloseBalloon);
}

BalloonWindow::~BalloonWindow() { CloseBalloon(); }

void BalloonWindow::ShowBalloon(const std::string& title, const std::string& text, BalloonIcon icon, int seconds,
                                const QPoint& point) {
    CloseBalloon();
    if (text.empty()) return;
    icon_ = icon;
    seconds_ = seconds;
    titleLabel_->setText(ui::ToQString(CutToUtf16Units(title, kBalloonTitleLength)));
    textLabel_->setText(ui::ToQString(CutToUtf16Units(text, kBalloonTextLength)));
    const QStyle::StandardPixmap pixmap =
        icon == BalloonIcon::Error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
    iconLabel_->setPixmap(style()->standardIcon(pixmap).pixmap(kIconSize, kIconSize));
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(point, size());
    setGeometry(BalloonRect(point, size(), available));
    qApp->installEventFilter(this);
    shown_ = true;
    show();
    raise();
    if (seconds > 0) displayTimer_.start(seconds * 1000);
}

void BalloonWindow::CloseBalloon() {
    if (!shown_) return;
    shown_ = false;
    displayTimer_.stop();
    qApp->removeEventFilter(this);
    hide();
}

QString BalloonWindow::Title() const { return titleLabel_->text(); }
QString BalloonWindow::Text() const { return textLabel_->text(); }

bool BalloonWindow::KeyCloses(int key) {
    return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_AltGr &&
           key != Qt::Key_Meta;
}

bool BalloonWindow::KeySwallowed(int key) {
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: return true;
        default: return key >= Qt::Key_F1 && key <= Qt::Key_F24;
    }
}

bool BalloonWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!shown_ || !watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!KeyCloses(key)) return false;
            CloseBalloon();
            return KeySwallowed(key);
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress: {
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton) CloseBalloon();
            return false;
        }
        case QEvent::Wheel: CloseBalloon(); return false;
        default: return false;
    }
}

void BalloonWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace quillet::shell
