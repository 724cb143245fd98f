#pragma once
// A dialog built from a DialogTemplate, in the manner of the platform's dialog class: controls
// are reached by id, button clicks run the handler bound to their id, Enter presses the default
// button (or sends kIdOk when there is none), Escape and closing the window send kIdCancel.
// kIdOk and kIdCancel without a handler of their own end the dialog through OnOK and OnCancel.
//
// Every control and its text exist when the constructor returns: texts with a slot come from the
// message table, which must outlive the dialog. A subclass completes its initialisation (title,
// icon, handlers) in its own constructor.

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>
#include <string_view>

class QPushButton;

namespace quillet {
class MessageTable;
}

namespace quillet::ui {

class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplate& dialogTemplate, const MessageTable& messages,
                   QWidget* parent = nullptr);
    ~TemplateDialog() override;

    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    [[nodiscard]] int TemplateId() const { return templateId_; }
    [[nodiscard]] const MessageTable& Messages() const { return messages_; }
    [[nodiscard]] DialogBaseUnits BaseUnits() const { return baseUnits_; }

    // nullptr for an id the template does not have.
    [[nodiscard]] QWidget* Control(int id) const;
    template <class Widget>
    [[nodiscard]] Widget* ControlAs(int id) const {
        return qobject_cast<Widget*>(Control(id));
    }
    // Unknown ids are ignored and read as "".
    void SetControlText(int id, std::string_view utf8);
    [[nodiscard]] std::string ControlText(int id) const;
    void SetWindowText(std::string_view utf8);
    [[nodiscard]] std::string WindowText() const;
    // Big and small window icon from an icon resource id.
    void SetIcon(int iconResourceId);

    // Replaces any handler bound to `id` before.
    void OnCommand(int id, std::function<void()> handler);
    // Runs what a click on control `id` runs.
    void SendCommand(int id);
    // The id of the default push button, 0 when the template has none.
    [[nodiscard]] int DefaultButtonId() const;

    // Qt's ways of ending a dialog go through OnOK and OnCancel as well.
    void accept() override;
    void reject() override;

protected:
    // Default: end the dialog with QDialog::Accepted / QDialog::Rejected.
    virtual void OnOK();
    virtual void OnCancel();

    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls(const DialogTemplate& dialogTemplate);
    void PressEnter();

    const MessageTable& messages_;
    int templateId_ = 0;
    DialogBaseUnits baseUnits_;
    std::map<int, QWidget*> controls_;  // owned by the dialog as their parent
    std::map<int, std::function<void()>> handlers_;
    QPushButton* defaultButton_ = nullptr;
    int defaultButtonId_ = 0;
};

}  // namespace quillet::ui
