#include "ui/template_dialog.h"

#include "shared/message_table.h"
#include "ui/control_factory.h"
#include "ui/control_text.h"
#include "ui/icon_resources.h"
#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace quillet::ui {

// Controls that share one id in a template (the unnamed labels) are not reachable by id.
static constexpr int kIdStatic = -1;

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, const MessageTable& messages,
                               QWidget* parent)
    : QDialog(parent), messages_(messages), templateId_(dialogTemplate.id) {
    if (dialogTemplate.fontPointSize > 0) {
        QFont dialogFont = font();
        dialogFont.setPointSize(dialogTemplate.fontPointSize);
        setFont(dialogFont);
    }
    baseUnits_ = BaseUnitsForFont(font());
    setFixedSize(HorizontalUnitsToPixels(dialogTemplate.width, baseUnits_),
                 VerticalUnitsToPixels(dialogTemplate.height, baseUnits_));
    BuildControls(dialogTemplate);
}

TemplateDialog::~TemplateDialog() = default;

void TemplateDialog::BuildControls(const DialogTemplate& dialogTemplate) {
    QButtonGroup* radioGroup = nullptr;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, this);
        QRect geometry = DialogRectToPixels(control.x, control.y, control.width, control.height,
                                            baseUnits_);
        if (control.kind == ControlKind::ComboBox) {
            // A combo box's template height is that of its open list.
            geometry.setHeight(widget->sizeHint().height());
        }
        widget->setGeometry(geometry);

        const QString text = control.textSlot != kNoTextSlot
                                 ? ToQString(messages_[control.textSlot])
                                 : ToQString(control.text);
        SetWidgetText(*widget, text);

        if (control.kind == ControlKind::RadioButton) {
            if (radioGroup == nullptr || (control.style & kStyleGroup)) {
                radioGroup = new QButtonGroup(this);
            }
            radioGroup->addButton(qobject_cast<QRadioButton*>(widget));
        } else {
            radioGroup = nullptr;
        }
        if (control.kind == ControlKind::GroupBox) {
            widget->lower();  // a frame around its controls, never over them
        }
        if (control.kind == ControlKind::DefaultPushButton && defaultButton_ == nullptr) {
            defaultButton_ = qobject_cast<QPushButton*>(widget);
            defaultButtonId_ = control.id;
        }
        widget->setEnabled((control.style & kStyleDisabled) == 0);
        widget->setVisible((control.style & kStyleHidden) == 0);

        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const int id = control.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { SendCommand(id); });
        }
        if (control.id != kIdStatic) {
            controls_.emplace(control.id, widget);  // the first control of an id keeps it
        }
    }
}

QWidget* TemplateDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void TemplateDialog::SetControlText(int id, std::string_view utf8) {
    if (QWidget* widget = Control(id)) {
        SetWidgetText(*widget, ToQString(utf8));
    }
}

std::string TemplateDialog::ControlText(int id) const {
    const QWidget* widget = Control(id);
    return widget == nullptr ? std::string() : ToUtf8(WidgetText(*widget));
}

void TemplateDialog::SetWindowText(std::string_view utf8) {
    setWindowTitle(ToQString(utf8));
}

std::string TemplateDialog::WindowText() const {
    return ToUtf8(windowTitle());
}

void TemplateDialog::SetIcon(int iconResourceId) {
    setWindowIcon(IconResource(iconResourceId));
}

void TemplateDialog::OnCommand(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}

void TemplateDialog::SendCommand(int id) {
    const auto found = handlers_.find(id);
    if (found != handlers_.end() && found->second) {
        found->second();
    } else if (id == kIdOk) {
        OnOK();
    } else if (id == kIdCancel) {
        OnCancel();
    }
}

int TemplateDialog::DefaultButtonId() const {
    return defaultButtonId_;
}

void TemplateDialog::accept() {
    SendCommand(kIdOk);
}

void TemplateDialog::reject() {
    SendCommand(kIdCancel);
}

void TemplateDialog::OnOK() {
    QDialog::done(QDialog::Accepted);
}

void TemplateDialog::OnCancel() {
    QDialog::done(QDialog::Rejected);
}

void TemplateDialog::PressEnter() {
    // A push button with the focus takes Enter for itself, as the platform's dialogs do.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused != nullptr && isAncestorOf(focused)) {
        if (focused->isEnabled()) {
            focused->click();
        }
        return;
    }
    if (defaultButton_ != nullptr && defaultButton_->isVisible()) {
        if (defaultButton_->isEnabled()) {
            defaultButton_->click();
        }
        return;
    }
    SendCommand(kIdOk);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                PressEnter();
                return;
            case Qt::Key_Escape:
                SendCommand(kIdCancel);
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quillet::ui
