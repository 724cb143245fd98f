#pragma once
// Checks for window pictures: that a control's text shows whole, and that a widget renders into a
// PNG of its own size. Shared by the tests of every program with windows.

#include "ui/template_dialog.h"
#include "ui/widget_png.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace quillet::test {

// Whether the control's text shows whole: one line for buttons, as many lines as a label has room for.
inline void ExpectTextFits(ui::TemplateDialog& dialog, int id) {
    QWidget* control = dialog.Control(id);
    ASSERT_NE(control, nullptr);
    const QFontMetrics metrics(control->font());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<QRadioButton*>(control) != nullptr;
        const QSize needed = button->style()->sizeFromContents(
            radio ? QStyle::CT_RadioButton : QStyle::CT_PushButton, &option,
            metrics.size(Qt::TextShowMnemonic, button->text()), button);
        EXPECT_LE(needed.width(), button->width()) << id << " " << button->text().toStdString();
        EXPECT_LE(metrics.height(), button->height()) << id;
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        EXPECT_LE(metrics.horizontalAdvance(group->title()) + 16, group->width()) << id;
        return;
    }
    auto* label = qobject_cast<QLabel*>(control);
    ASSERT_NE(label, nullptr);
    const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                              Qt::TextWordWrap | label->alignment(), label->text());
    EXPECT_LE(needed.height(), label->height()) << id << " " << label->text().toStdString();
    EXPECT_LE(needed.width(), label->width()) << id << " " << label->text().toStdString();
}

// Renders the widget into folder/name and checks the picture has the widget's size.
inline void KeepPicture(QWidget& widget, const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    ASSERT_TRUE(ui::SaveWidgetPng(widget, path.toStdString()));
    QImage picture;
    ASSERT_TRUE(picture.load(path, "PNG"));
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), widget.size());
}

}  // namespace quillet::test
