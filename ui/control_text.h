#pragma once
// The text of a control, whatever its kind: a label's or button's caption, an edit field's
// content, a combo box's current text, a group box's title.

#include <QString>

class QWidget;

namespace quillet::ui {

void SetWidgetText(QWidget& widget, const QString& text);
[[nodiscard]] QString WidgetText(const QWidget& widget);

}  // namespace quillet::ui
