#include "client/shell/tray_dialog.h"

#include "client/shell/tray_status.h"
#include "ui/qt_text.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWindowStateChangeEvent>

namespace quillet::shell {

CTrayDialog::CTrayDialog(const ui::DialogTemplate& dialogTemplate, const MessageTable& messages, bool trayAvailable)
    : ui::TemplateDialog(dialogTemplate, messages, nullptr), trayAvailable_(trayAvailable) {
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const QPoint point = QCursor::pos();
        switch (reason) {
            case QSystemTrayIcon::DoubleClick: OnTrayLButtonDblClk(point); break;
            // The context menu is the tray's own (setContextMenu), which desktops without a
            // mouse-event tray protocol also show.
            default: break;
        }
    });
}

CTrayDialog::~CTrayDialog() {
    if (iconShown_) tray_.hide();
    tray_.setContextMenu(nullptr);
}

void CTrayDialog::SetTrayIcon(const QIcon& icon) { tray_.setIcon(icon); }

void CTrayDialog::SetTrayTooltip(const std::string& text) {
    tray_.setToolTip(ui::ToQString(CutToUtf16Units(text, kTooltipLength)));
}

QString CTrayDialog::TrayTooltip() const { return tray_.toolTip(); }

void CTrayDialog::SetTrayMenu(QMenu* menu, QAction* defaultAction) {
    menu_ = menu;
    defaultAction_ = defaultAction;
    tray_.setContextMenu(menu);
    connect(menu, &QMenu::aboutToHide, this, &CTrayDialog::MenuClosed);
}

QAction* CTrayDialog::DefaultMenuAction() const { return menu_ != nullptr ? menu_->defaultAction() : nullptr; }

void CTrayDialog::MenuClosed() {
    if (menuOpened_ || menu_ == nullptr) return;
    menuOpened_ = true;
    if (defaultAction_ != nullptr) menu_->setDefaultAction(defaultAction_);
}

void CTrayDialog::SysCommandMinimise() {
    OnSystemCommand();
    if (!trayMode_ || iconShown_) return;
    // Without a tray the icon cannot be added: the window is neither hidden nor minimised, and the
    // next minimise tries again.
    if (!trayAvailable_) return;
    tray_.show();
    iconShown_ = true;
    hide();
}

void CTrayDialog::OnTrayLButtonDblClk(const QPoint&) {
    if (!trayMode_ || !iconShown_) return;
    tray_.hide();
    iconShown_ = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void CTrayDialog::OnTrayRButtonDown(const QPoint& point) {
    if (menu_ == nullptr) return;
    activateWindow();
    menu_->popup(point);
}

void CTrayDialog::changeEvent(QEvent* event) {
    ui::TemplateDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    if (trayMode_ && trayAvailable_ && !iconShown_) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        SysCommandMinimise();
    } else {
        OnSystemCommand();
    }
}

}  // namespace quillet::shell
