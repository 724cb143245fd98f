#include "setup/dialogs/setup_templates.h"

#include "setup/setup_slots.h"
#include "shared/message_table.h"

namespace quillet::setup {

using ui::ControlKind;
using ui::kNoTextSlot;
using ui::kStyleNone;

const ui::DialogTemplate& MainTemplate() {
    static const ui::DialogTemplate kTemplate{
        kMainDialogId, 311, 202, 8,
        {
            {kHelpText, ControlKind::Label, 86, 12, 138, 8, kStyleNone, 0, slot::kHowCanWeHelp, ""},
            {kTaskServer, ControlKind::RadioButton, 90, 30, 202, 18, ui::kStyleGroup, 0, slot::kTaskServer, ""},
            {kTaskWindowsClient, ControlKind::RadioButton, 90, 54, 202, 18, kStyleNone, 0, slot::kTaskWindowsClient, ""},
            {kTaskAndroidClient, ControlKind::RadioButton, 90, 78, 202, 18, kStyleNone, 0, slot::kTaskAndroidClient, ""},
            {kTaskUpdate, ControlKind::RadioButton, 90, 102, 202, 18, kStyleNone, 0, slot::kTaskUpdate, ""},
            {kTaskUsers, ControlKind::RadioButton, 90, 126, 202, 18, kStyleNone, 0, slot::kTaskUsers, ""},
            {kManualButton, ControlKind::PushButton, 18, 180, 72, 14, ui::kStyleHidden, 0, slot::kManual, ""},
            {kMainContinue, ControlKind::DefaultPushButton, 136, 180, 50, 14, kStyleNone, 0, slot::kContinue, ""},
            {kMainQuit, ControlKind::PushButton, 244, 180, 50, 14, kStyleNone, 0, slot::kQuit, ""},
            {kVersionField, ControlKind::ReadOnlyEdit, 258, 0, 48, 14, kStyleNone, 0, kNoTextSlot, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& ServerKindTemplate() {
    static const ui::DialogTemplate kTemplate{
        kServerKindDialogId, 309, 68, 8,
        {
            {kServerKindText, ControlKind::Label, 37, 18, 234, 24, ui::kStyleCentredText, 0, slot::kRasPiOrVmQuestion, ""},
            {kRasPiButton, ControlKind::PushButton, 33, 48, 50, 14, kStyleNone, 0, slot::kRasPi, ""},
            {kVmButton, ControlKind::PushButton, 126, 48, 50, 14, kStyleNone, 0, slot::kVm, ""},
            {kServerKindCancel, ControlKind::PushButton, 225, 48, 50, 14, kStyleNone, 0, slot::kCancel, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& ConnectionTemplate() {
    static const ui::DialogTemplate kTemplate{
        kConnectionDialogId, 299, 75, 8,
        {
            {kConnectionText, ControlKind::Label, 30, 18, 234, 24, ui::kStyleCentredText, 0, slot::kConnectionQuestion, ""},
            {kWifiButton, ControlKind::PushButton, 18, 54, 50, 14, kStyleNone, 0, slot::kWifi, ""},
            {kCableButton, ControlKind::PushButton, 125, 54, 50, 14, kStyleNone, 0, slot::kCable, ""},
            {kConnectionCancel, ControlKind::PushButton, 228, 54, 50, 14, kStyleNone, 0, slot::kCancel, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& DiscoveryTemplate() {
    static const ui::DialogTemplate kTemplate{
        kDiscoveryDialogId, 297, 88, 8,
        {
            {kDiscoveryStatus, ControlKind::Label, 6, 12, 282, 48, ui::kStyleCentredText, 0, kNoTextSlot, ""},
            {kDiscoveryContinue, ControlKind::DefaultPushButton, 120, 66, 50, 14, kStyleNone, 0, slot::kContinue, ""},
            {kDiscoveryCancel, ControlKind::PushButton, 231, 66, 50, 14, kStyleNone, 0, slot::kCancel, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& FirstProjectTemplate() {
    static const ui::DialogTemplate kTemplate{
        kFirstProjectDialogId, 515, 106, 8,
        {
            {kProjectLabel, ControlKind::Label, 12, 12, 78, 8, kStyleNone, 0, slot::kProjectName, ""},
            {kProjectEdit, ControlKind::Edit, 108, 9, 132, 14, kStyleNone, 30, kNoTextSlot, ""},
            {kProjectHint, ControlKind::Label, 252, 6, 240, 21, kStyleNone, 0, slot::kProjectNameHint, ""},
            {kUserLabel, ControlKind::Label, 12, 36, 78, 8, kStyleNone, 0, slot::kUserName, ""},
            {kUserEdit, ControlKind::Edit, 108, 33, 132, 14, kStyleNone, 30, kNoTextSlot, ""},
            {kUserHint, ControlKind::Label, 252, 30, 240, 21, kStyleNone, 0, slot::kUserNameHint, ""},
            {kPasswordLabel, ControlKind::Label, 12, 60, 78, 8, kStyleNone, 0, slot::kUserPassword, ""},
            {kPasswordEdit, ControlKind::Edit, 108, 57, 132, 14, kStyleNone, 30, kNoTextSlot, ""},
            {kPasswordHint, ControlKind::Label, 252, 54, 240, 21, kStyleNone, 0, slot::kPasswordHint, ""},
            {kFirstProjectContinue, ControlKind::DefaultPushButton, 211, 90, 92, 14, kStyleNone, 0, slot::kContinue, ""},
            {kFirstProjectCancel, ControlKind::PushButton, 456, 90, 50, 14, kStyleNone, 0, slot::kCancel, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& WlanTemplate() {
    static const ui::DialogTemplate kTemplate{
        kWlanDialogId, 310, 99, 8,
        {
            {kSsidLabel, ControlKind::Label, 12, 24, 78, 8, kStyleNone, 0, slot::kWifiSsid, ""},
            {kSsidCombo, ControlKind::ComboBox, 96, 24, 204, 30, kStyleNone, 0, kNoTextSlot, ""},
            {kPassphraseLabel, ControlKind::Label, 12, 48, 78, 8, kStyleNone, 0, slot::kPassword, ""},
            {kPassphraseEdit, ControlKind::Edit, 96, 48, 204, 14, kStyleNone, 63, kNoTextSlot, ""},
            {kWlanContinue, ControlKind::PushButton, 130, 78, 50, 14, kStyleNone, 0, slot::kContinue, ""},
            {kWlanCancel, ControlKind::PushButton, 252, 78, 50, 14, kStyleNone, 0, slot::kCancel, ""},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& InstallTemplate() {
    static const ui::DialogTemplate kTemplate{
        kInstallDialogId, 491, 172, 8,
        {
            {kInstallLog, ControlKind::RichText, 6, 6, 480, 138, ui::kStyleReadOnly | ui::kStyleMultiline, 0,
             kNoTextSlot, ""},
            {kInstallButton, ControlKind::PushButton, 220, 150, 50, 14, kStyleNone, 0, slot::kWait, ""},
        },
    };
    return kTemplate;
}

}  // namespace quillet::setup
