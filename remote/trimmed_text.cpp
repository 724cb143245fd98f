#include "remote/trimmed_text.h"

#include "ui/qt_text.h"
#include "ui/template_dialog.h"

namespace quillet::remote {

std::string TrimmedControlText(const ui::TemplateDialog& dialog, int id) {
    return ui::ToUtf8(ui::ToQString(dialog.ControlText(id)).trimmed());
}

}  // namespace quillet::remote
