#include "client/shell/shell_templates.h"

#include "client/shell/shell_slots.h"

namespace quillet::shell {

using ui::ControlKind;
using ui::kNoTextSlot;
using ui::kStyleNone;
using ui::kStylePassword;

const ui::DialogTemplate& MainDialogTemplate() {
    static const ui::DialogTemplate kTemplate{
        kMainDialogId,
        87,
        57,
        0,
        {
            // Exists only as the balloon's anchor.
            {kBalloonAnchorEdit, ControlKind::Edit, 7, 7, 40, 14, ui::kStyleHidden | ui::kStyleDisabled, 0,
             kNoTextSlot, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& LoggingDialogTemplate() {
    static const ui::DialogTemplate kTemplate{
        kLoggingDialogId,
        595,
        208,
        0,
        {
            {kLogText, ControlKind::RichText, 7, 7, 581, 160, ui::kStyleReadOnly, 0, kNoTextSlot, ""},
            {kLevelGroup, ControlKind::GroupBox, 7, 172, 196, 30, kStyleNone, 0, slot::kLogLevel, "Log Level"},
            {kErrorRadio, ControlKind::RadioButton, 14, 184, 54, 12, ui::kStyleGroup, 0, slot::kError, "Error"},
            {kWarningRadio, ControlKind::RadioButton, 72, 184, 64, 12, kStyleNone, 0, slot::kWarning, "Warning"},
            {kInfoRadio, ControlKind::RadioButton, 140, 184, 56, 12, kStyleNone, 0, slot::kInfo, "Info"},
            {kLevelNote, ControlKind::Label, 210, 180, 112, 20, kStyleNone, 0, slot::kLevelFiltersUpcoming,
             "Level filters upcoming outputs"},
            {kMenuButton, ControlKind::PushButton, 326, 184, 50, 14, ui::kStyleHidden, 0, slot::kProductName,
             "Quillet"},
            // Its text comes from the history texts.
            {kRestoreFilesButton, ControlKind::PushButton, 380, 184, 100, 14, kStyleNone, 0, kNoTextSlot,
             "Restore files..."},
            {kClearButton, ControlKind::PushButton, 484, 184, 50, 14, kStyleNone, 0, slot::kClear, "Clear"},
            {kHideButton, ControlKind::PushButton, 538, 184, 50, 14, kStyleNone, 0, slot::kHide, "Hide"},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& ChangePasswordTemplate() {
    static const ui::DialogTemplate kTemplate{
        kChangePasswordDialogId,
        311,
        143,
        0,
        {
            {kStepOneGroup, ControlKind::GroupBox, 7, 7, 297, 36, kStyleNone, 0, slot::kStepChooseProject,
             "Step 1: choose project / user"},
            {kProjectCombo, ControlKind::ComboBox, 14, 21, 283, 14, kStyleNone, 0, kNoTextSlot, ""},
            {kStepTwoGroup, ControlKind::GroupBox, 7, 48, 297, 70, kStyleNone, 0, slot::kStepChangePassword,
             "Step 2: change password"},
            {kOldPasswordLabel, ControlKind::Label, 14, 64, 86, 8, kStyleNone, 0, slot::kOldPassword, "Old password"},
            {kOldPasswordEdit, ControlKind::Edit, 104, 61, 193, 14, kStylePassword, kPasswordMaxLength, kNoTextSlot, ""},
            {kNewPasswordLabel, ControlKind::Label, 14, 82, 86, 8, kStyleNone, 0, slot::kNewPassword, "New password"},
            {kNewPasswordEdit, ControlKind::Edit, 104, 79, 193, 14, kStylePassword, kPasswordMaxLength, kNoTextSlot, ""},
            {kRepeatLabel, ControlKind::Label, 14, 100, 86, 8, kStyleNone, 0, slot::kRepeat, "Repeat"},
            {kRepeatEdit, ControlKind::Edit, 104, 97, 193, 14, kStylePassword, kPasswordMaxLength, kNoTextSlot, ""},
            {kChangeOkButton, ControlKind::PushButton, 90, 123, 50, 14, kStyleNone, 0, slot::kOk, "OK"},
            {kChangeCancelButton, ControlKind::PushButton, 171, 123, 50, 14, kStyleNone, 0, slot::kCancel, "Cancel"},
        },
    };
    return kTemplate;
}

}  // namespace quillet::shell
