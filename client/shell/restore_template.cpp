#include "client/shell/restore_template.h"

namespace quillet::shell {

using ui::ControlKind;
using ui::kNoTextSlot;
using ui::kStyleNone;

const ui::DialogTemplate& RestoreDialogTemplate() {
    // Texts come from the history texts at initialisation; the template's own are the English ones.
    static const ui::DialogTemplate kTemplate{
        kRestoreDialogId,
        460,
        250,
        0,
        {
            {kRestoreProjectLabel, ControlKind::Label, 7, 10, 50, 8, kStyleNone, 0, kNoTextSlot, "Project"},
            {kRestoreProjectCombo, ControlKind::ComboBox, 60, 7, 393, 14, kStyleNone, 0, kNoTextSlot, ""},
            {kRestoreFilesLabel, ControlKind::Label, 7, 28, 190, 8, kStyleNone, 0, kNoTextSlot,
             "Files with earlier versions and deleted files"},
            {kRestoreFilesTree, ControlKind::TreeView, 7, 39, 190, 183, kStyleNone, 0, kNoTextSlot, ""},
            {kRestoreVersionsLabel, ControlKind::Label, 203, 28, 250, 8, kStyleNone, 0, kNoTextSlot,
             "Versions, newest first"},
            {kRestoreVersionsTree, ControlKind::TreeView, 203, 39, 250, 183, kStyleNone, 0, kNoTextSlot, ""},
            {kRestoreButton, ControlKind::PushButton, 203, 229, 80, 14, kStyleNone, 0, kNoTextSlot, "Restore"},
            {kRestoreAsButton, ControlKind::PushButton, 289, 229, 100, 14, kStyleNone, 0, kNoTextSlot, "Restore as..."},
            {kRestoreCloseButton, ControlKind::PushButton, 403, 229, 50, 14, kStyleNone, 0, kNoTextSlot, "Close"},
        },
    };
    return kTemplate;
}

}  // namespace quillet::shell
