#pragma once
// A control's text without white space at either end, as the dialogs read their fields.

#include <string>

namespace quillet::ui {
class TemplateDialog;
}

namespace quillet::remote {

[[nodiscard]] std::string TrimmedControlText(const ui::TemplateDialog& dialog, int id);

}  // namespace quillet::remote
