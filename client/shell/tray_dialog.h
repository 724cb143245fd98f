#pragma once
// CTrayDialog: a dialog that lives as an icon in the system tray. In tray mode minimising puts
// the icon into the tray and hides the window; a double click on the icon takes it out again and
// restores the window; the popup menu's first item becomes its default (bold) item once the menu
// has been opened. Where the desktop has no system tray, the icon cannot be added: minimising then
// leaves the window as it is, and the owner must offer the menu some other way.

#include "ui/template_dialog.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <string>

class QMenu;

namespace quillet::shell {

class CTrayDialog : public ui::TemplateDialog {
    Q_OBJECT

public:
    // trayAvailable: whether the desktop has a system tray (QSystemTrayIcon::isSystemTrayAvailable).
    CTrayDialog(const ui::DialogTemplate& dialogTemplate, const MessageTable& messages, bool trayAvailable);
    ~CTrayDialog() override;

    void SetTrayIcon(const QIcon& icon);
    // Cut to 63 characters, as the notification area keeps them.
    void SetTrayTooltip(const std::string& text);
    [[nodiscard]] QString TrayTooltip() const;
    void SetTrayMode(bool on) { trayMode_ = on; }
    // The menu belongs to the caller and must outlive the dialog; defaultAction becomes its
    // default item after the menu has been opened once.
    void SetTrayMenu(QMenu* menu, QAction* defaultAction);
    [[nodiscard]] QMenu* TrayMenu() const { return menu_; }
    [[nodiscard]] bool TrayAvailable() const { return trayAvailable_; }
    [[nodiscard]] bool TrayIconShown() const { return iconShown_; }
    // The action shown bold, null until the menu has been opened once.
    [[nodiscard]] QAction* DefaultMenuAction() const;

    // The system command "minimise".
    void SysCommandMinimise();

    // Restore: take the icon out of the tray and show the window.
    virtual void OnTrayLButtonDblClk(const QPoint& point);
    // The popup menu at the point; its first item becomes the default after it closes.
    virtual void OnTrayRButtonDown(const QPoint& point);

protected:
    // Every system command reaches the subclass here first.
    virtual void OnSystemCommand() {}
    void changeEvent(QEvent* event) override;

private:
    void MenuClosed();

    QSystemTrayIcon tray_;
    QMenu* menu_ = nullptr;
    bool trayAvailable_;
    bool trayMode_ = false;
    bool iconShown_ = false;
    QAction* defaultAction_ = nullptr;
    bool menuOpened_ = false;
};

}  // namespace quillet::shell
