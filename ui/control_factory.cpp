#include "ui/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace quillet::ui {
namespace {

Qt::Alignment HorizontalAlignment(std::uint32_t style) {
    if (style & kStyleCentredText) {
        return Qt::AlignHCenter;
    }
    if (style & kStyleRightText) {
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

QWidget* CreateLabel(const ControlTemplate& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Table texts are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(HorizontalAlignment(control.style) | Qt::AlignTop);
    return label;
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
    const bool readOnly =
        control.kind == ControlKind::ReadOnlyEdit || (control.style & kStyleReadOnly) != 0;
    if (control.style & kStyleMultiline) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly(readOnly);
        return edit;
    }
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setAlignment(HorizontalAlignment(control.style) | Qt::AlignVCenter);
    if (control.maxLength > 0) {
        edit->setMaxLength(control.maxLength);
    }
    if (control.style & kStylePassword) {
        edit->setEchoMode(QLineEdit::Password);
    }
    return edit;
}

QWidget* CreateButton(const ControlTemplate& control, QWidget* parent) {
    auto* button = new QPushButton(parent);
    // The dialog decides what Enter presses; Qt's own default-button moves would get in the way.
    button->setAutoDefault(false);
    button->setDefault(control.kind == ControlKind::DefaultPushButton);
    return button;
}

QWidget* CreateRichText(const ControlTemplate& control, QWidget* parent) {
    auto* edit = new QTextEdit(parent);
    edit->setReadOnly((control.style & kStyleReadOnly) != 0);
    edit->setAcceptRichText(false);
    return edit;
}

}  // namespace

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) {
    switch (control.kind) {
        case ControlKind::Label:
            return CreateLabel(control, parent);
        case ControlKind::Edit:
        case ControlKind::ReadOnlyEdit:
            return CreateEdit(control, parent);
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
            return CreateButton(control, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(parent);
        case ControlKind::RadioButton:
            return new QRadioButton(parent);
        case ControlKind::GroupBox:
            return new QGroupBox(parent);
        case ControlKind::ComboBox:
            return new QComboBox(parent);
        case ControlKind::ListBox:
            return new QListWidget(parent);
        case ControlKind::RichText:
            return CreateRichText(control, parent);
        case ControlKind::ProgressBar:
            return new QProgressBar(parent);
        case ControlKind::TreeView:
            return new QTreeWidget(parent);
    }
    return new QWidget(parent);
}

}  // namespace quillet::ui
