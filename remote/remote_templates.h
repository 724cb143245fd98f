#pragma once
// The server remote program's two dialogs (102 and 130): their templates, control ids, limits
// and message-table slots.

#include "ui/dialog_template.h"
#include "ui/icon_resources.h"

namespace quillet::remote {

// Main dialog 102.
inline constexpr int kMainDialogId = 102;
inline constexpr int kIconId = ui::kIconServerRemote;

inline constexpr int kReadConfigButton = 1015;
inline constexpr int kAddressLabel = 1011;
inline constexpr int kAddressEdit = 1001;
inline constexpr int kPortLabel = 1012;
inline constexpr int kPortEdit = 1002;
inline constexpr int kGlobalKeyLabel = 1013;
inline constexpr int kGlobalKeyEdit = 1007;
inline constexpr int kPasswordLabel = 1014;
inline constexpr int kPasswordEdit = 1003;
inline constexpr int kChangeButton = 1006;
inline constexpr int kPingButton = 1008;
inline constexpr int kUploadButton = 1004;
inline constexpr int kDownloadButton = 1009;
inline constexpr int kStatusLine = 1005;

inline constexpr int kAddressMaxLength = 30;
inline constexpr int kPortMaxLength = 10;
inline constexpr int kGlobalKeyMaxLength = 40;
inline constexpr int kPasswordMaxLength = 30;

// Change-password dialog 130.
inline constexpr int kChangeDialogId = 130;

inline constexpr int kOldPasswordLabel = 1015;
inline constexpr int kOldPasswordEdit = 1007;
inline constexpr int kNewPasswordLabel = 1016;
inline constexpr int kNewPasswordEdit = 1008;
inline constexpr int kRepeatLabel = 1017;
inline constexpr int kRepeatEdit = 1009;
inline constexpr int kChangeOkButton = 1010;
inline constexpr int kChangeCancelButton = 1011;

inline constexpr int kChangePasswordMaxLength = 30;

// Message-table slots.
namespace slot {
inline constexpr int kWelcome = 3;
inline constexpr int kPing = 5;
inline constexpr int kSuccess = 7;
inline constexpr int kFailed = 8;
inline constexpr int kPasswordChanged = 11;
inline constexpr int kDownloadInProgress = 15;
inline constexpr int kUploadInProgress = 16;
inline constexpr int kChangePasswordTitle = 17;
inline constexpr int kOldPassword = 19;
inline constexpr int kNewPassword = 20;
inline constexpr int kRepeat = 22;
inline constexpr int kGlobalKey = 67;
inline constexpr int kServerListenPort = 69;
inline constexpr int kServerAddress = 82;
inline constexpr int kPassword = 83;
inline constexpr int kOk = 113;
inline constexpr int kCancel = 115;
inline constexpr int kWait = 117;
inline constexpr int kChange = 118;
inline constexpr int kReadConfigXml = 129;
inline constexpr int kFillInAllFields = 131;
inline constexpr int kNotCorrectlyRepeated = 137;
inline constexpr int kNoWriteAccess = 148;
inline constexpr int kNetworkNoAnswer = 220;
inline constexpr int kUnableToReadConfiguration = 294;
inline constexpr int kNeedConfigFile = 426;
inline constexpr int kNeedConfigFileAgain = 428;
inline constexpr int kServerRemoteTitle = 442;
inline constexpr int kPingServer = 443;
inline constexpr int kUploadXml = 444;
inline constexpr int kDownloadLogs = 445;
}  // namespace slot

[[nodiscard]] const ui::DialogTemplate& ServerRemoteTemplate();
[[nodiscard]] const ui::DialogTemplate& ChangePasswordTemplate();

}  // namespace quillet::remote
