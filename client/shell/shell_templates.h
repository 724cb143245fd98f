#pragma once
// The dialog templates of the tray client and their control ids.

#include "ui/dialog_template.h"
#include "ui/icon_resources.h"

namespace quillet::shell {

inline constexpr int kIconClient = ui::kIconClient;
inline constexpr int kTrayMenuId = 129;

// Template 102, the hidden main dialog.
inline constexpr int kMainDialogId = 102;
inline constexpr int kBalloonAnchorEdit = 1009;

// The tray menu's commands.
inline constexpr int kCmdShowLogging = 32771;
inline constexpr int kCmdShutdown = 32772;
inline constexpr int kCmdPingServer = 32773;
inline constexpr int kCmdChangePassword = 32774;
// Ours: every project at once, above the four of the menu resource.
inline constexpr int kCmdSynchroniseNow = 32775;
// Ours: shown only while a guard holds deletions; confirms them for the next cycle.
inline constexpr int kCmdConfirmDeletions = 32776;
// Ours: pauses every project, or, while all are paused, resumes them.
inline constexpr int kCmdPauseResume = 32777;
// Ours: the dialog of earlier versions and deleted files.
inline constexpr int kCmdRestoreFiles = 32778;

// Template 130, the logging window.
inline constexpr int kLoggingDialogId = 130;
inline constexpr int kHideButton = 1000;
inline constexpr int kClearButton = 1001;
inline constexpr int kErrorRadio = 1002;
inline constexpr int kWarningRadio = 1003;
inline constexpr int kInfoRadio = 1004;
inline constexpr int kLevelGroup = 1010;
inline constexpr int kLevelNote = 1016;
inline constexpr int kLogText = 1017;
// Ours: the tray menu as a button, shown only where there is no system tray.
inline constexpr int kMenuButton = 1018;
// Ours: opens "Restore files...".
inline constexpr int kRestoreFilesButton = 1019;

// Template 131, the change-password dialog.
inline constexpr int kChangePasswordDialogId = 131;
inline constexpr int kProjectCombo = 1003;
inline constexpr int kOldPasswordEdit = 1005;
inline constexpr int kNewPasswordEdit = 1006;
inline constexpr int kRepeatEdit = 1007;
inline constexpr int kChangeOkButton = 1008;
inline constexpr int kChangeCancelButton = 1009;
inline constexpr int kOldPasswordLabel = 1011;
inline constexpr int kNewPasswordLabel = 1012;
inline constexpr int kRepeatLabel = 1013;
inline constexpr int kStepOneGroup = 1014;
inline constexpr int kStepTwoGroup = 1015;
inline constexpr int kPasswordMaxLength = 30;

[[nodiscard]] const ui::DialogTemplate& MainDialogTemplate();
[[nodiscard]] const ui::DialogTemplate& LoggingDialogTemplate();
[[nodiscard]] const ui::DialogTemplate& ChangePasswordTemplate();

}  // namespace quillet::shell
