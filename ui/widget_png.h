#pragma once
// Renders a widget as it would show on screen into a PNG file, for screenshots of dialogs.

#include <string>

class QWidget;

namespace quillet::ui {

// False when the picture is empty or the file cannot be written.
[[nodiscard]] bool SaveWidgetPng(QWidget& widget, const std::string& path);

}  // namespace quillet::ui
