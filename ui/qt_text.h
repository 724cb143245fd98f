#pragma once
// The one crossing between our UTF-8 texts and Qt's QString.

#include <QString>

#include <string>
#include <string_view>

namespace quillet::ui {

[[nodiscard]] QString ToQString(std::string_view utf8);
[[nodiscard]] std::string ToUtf8(const QString& text);

}  // namespace quillet::ui
