#pragma once
// Makes the Qt widget for one template control.

#include "ui/dialog_template.h"

class QWidget;

namespace quillet::ui {

// The widget belongs to `parent`. Geometry, text and radio grouping are the caller's.
[[nodiscard]] QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);

}  // namespace quillet::ui
