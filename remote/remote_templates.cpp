#include "remote/remote_templates.h"

namespace quillet::remote {

const ui::DialogTemplate& ServerRemoteTemplate() {
    using ui::ControlKind;
    using ui::kNoTextSlot;
    using ui::kStyleNone;
    using ui::kStylePassword;
    static const ui::DialogTemplate kTemplate{
        kMainDialogId,
        321,
        232,
        0,
        {
            {kReadConfigButton, ControlKind::PushButton, 94, 6, 132, 14, kStyleNone, 0,
             slot::kReadConfigXml, "Read Config-XML"},
            {kAddressLabel, ControlKind::Label, 12, 36, 66, 8, kStyleNone, 0,
             slot::kServerAddress, "Server address"},
            {kAddressEdit, ControlKind::Edit, 96, 36, 216, 14, kStyleNone, kAddressMaxLength,
             kNoTextSlot, ""},
            {kPortLabel, ControlKind::Label, 12, 60, 66, 8, kStyleNone, 0,
             slot::kServerListenPort, "Server listen port"},
            {kPortEdit, ControlKind::Edit, 96, 60, 216, 14, kStyleNone, kPortMaxLength,
             kNoTextSlot, ""},
            {kGlobalKeyLabel, ControlKind::Label, 12, 84, 66, 8, kStyleNone, 0, slot::kGlobalKey,
             "Global key"},
            {kGlobalKeyEdit, ControlKind::Edit, 96, 84, 216, 14, kStyleNone, kGlobalKeyMaxLength,
             kNoTextSlot, ""},
            {kPasswordLabel, ControlKind::Label, 12, 108, 66, 8, kStyleNone, 0, slot::kPassword,
             "Password"},
            {kPasswordEdit, ControlKind::Edit, 96, 108, 156, 14, kStylePassword, kPasswordMaxLength,
             kNoTextSlot, ""},
            {kChangeButton, ControlKind::PushButton, 258, 108, 50, 14, kStyleNone, 0,
             slot::kChange, "Change..."},
            {kPingButton, ControlKind::PushButton, 102, 138, 132, 14, kStyleNone, 0,
             slot::kPingServer, "Ping server"},
            {kUploadButton, ControlKind::PushButton, 102, 156, 132, 14, kStyleNone, 0,
             slot::kUploadXml, "Upload XML"},
            {kDownloadButton, ControlKind::PushButton, 102, 174, 132, 14, kStyleNone, 0,
             slot::kDownloadLogs, "Download logs"},
            {kStatusLine, ControlKind::Label, 6, 198, 312, 25, ui::kStyleCentredText, 0,
             slot::kWelcome, "Welcome"},
        },
    };
    return kTemplate;
}

const ui::DialogTemplate& ChangePasswordTemplate() {
    using ui::ControlKind;
    using ui::kNoTextSlot;
    using ui::kStyleNone;
    using ui::kStylePassword;
    static const ui::DialogTemplate kTemplate{
        kChangeDialogId,
        311,
        130,
        0,
        {
            {kOldPasswordLabel, ControlKind::Label, 12, 12, 78, 8, kStyleNone, 0,
             slot::kOldPassword, "Old password"},
            {kOldPasswordEdit, ControlKind::Edit, 102, 12, 198, 14, kStylePassword,
             kChangePasswordMaxLength, kNoTextSlot, ""},
            {kNewPasswordLabel, ControlKind::Label, 12, 48, 78, 8, kStyleNone, 0,
             slot::kNewPassword, "New password"},
            {kNewPasswordEdit, ControlKind::Edit, 102, 48, 198, 14, kStylePassword,
             kChangePasswordMaxLength, kNoTextSlot, ""},
            {kRepeatLabel, ControlKind::Label, 12, 72, 78, 8, kStyleNone, 0, slot::kRepeat,
             "Repeat"},
            {kRepeatEdit, ControlKind::Edit, 102, 72, 198, 14, kStylePassword,
             kChangePasswordMaxLength, kNoTextSlot, ""},
            {kChangeOkButton, ControlKind::PushButton, 76, 108, 50, 14, kStyleNone, 0, slot::kOk,
             "OK"},
            {kChangeCancelButton, ControlKind::PushButton, 184, 108, 50, 14, kStyleNone, 0,
             slot::kCancel, "Cancel"},
        },
    };
    return kTemplate;
}

}  // namespace quillet::remote
