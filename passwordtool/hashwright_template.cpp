#include "passwordtool/hashwright_template.h"

namespace quillet::hashwright {

const ui::DialogTemplate& HashwrightTemplate() {
    using ui::ControlKind;
    static const ui::DialogTemplate kTemplate{
        kDialogId,
        413,
        149,
        0,
        {
            {kPasswordLabel, ControlKind::Label, 80, 18, 90, 8, ui::kStyleNone, 0,
             kPasswordLabelSlot, "Enter password:"},
            {kPasswordEdit, ControlKind::Edit, 176, 18, 156, 14, ui::kStyleNone,
             kPasswordMaxLength, ui::kNoTextSlot, ""},
            {kGenerateButton, ControlKind::PushButton, 183, 42, 50, 14, ui::kStyleNone, 0,
             kGenerateSlot, "Generate"},
            {kHashLabel, ControlKind::Label, 12, 72, 390, 8, ui::kStyleNone, 0, kHashLabelSlot,
             "Password hash for server (server remote and user login):"},
            {kHashField, ControlKind::ReadOnlyEdit, 12, 84, 390, 14, ui::kStyleCentredText, 0,
             ui::kNoTextSlot, ""},
            {kEncryptedLabel, ControlKind::Label, 12, 114, 390, 8, ui::kStyleNone, 0,
             kEncryptedLabelSlot,
             "Encrypted password for client (user login) and server (GlobalKey):"},
            {kEncryptedField, ControlKind::ReadOnlyEdit, 12, 126, 390, 14, ui::kStyleCentredText,
             0, ui::kNoTextSlot, ""},
        },
    };
    return kTemplate;
}

}  // namespace quillet::hashwright
