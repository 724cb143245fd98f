#pragma once
// The setup's dialogs: their templates and control ids.

#include "ui/dialog_template.h"
#include "ui/icon_resources.h"

namespace quillet::setup {

inline constexpr int kSetupIcon = ui::kIconSetup;

// Main dialog 102.
inline constexpr int kMainDialogId = 102;
inline constexpr int kHelpText = 1022;
inline constexpr int kTaskServer = 1001;
inline constexpr int kTaskWindowsClient = 1008;
inline constexpr int kTaskAndroidClient = 1013;
inline constexpr int kTaskUpdate = 1011;
inline constexpr int kTaskUsers = 1012;
inline constexpr int kManualButton = 1004;
inline constexpr int kMainContinue = 1002;
inline constexpr int kMainQuit = 1003;
inline constexpr int kVersionField = 1077;
inline constexpr int kTaskButtons[] = {kTaskServer, kTaskWindowsClient, kTaskAndroidClient, kTaskUpdate, kTaskUsers};

// Server kind 171.
inline constexpr int kServerKindDialogId = 171;
inline constexpr int kServerKindText = 1156;
inline constexpr int kRasPiButton = 1157;
inline constexpr int kVmButton = 1158;
inline constexpr int kServerKindCancel = 1159;

// Connection 167.
inline constexpr int kConnectionDialogId = 167;
inline constexpr int kConnectionText = 1149;
inline constexpr int kWifiButton = 1151;
inline constexpr int kCableButton = 1152;
inline constexpr int kConnectionCancel = 1150;

// Discovery 143.
inline constexpr int kDiscoveryDialogId = 143;
inline constexpr int kDiscoveryStatus = 1123;
inline constexpr int kDiscoveryContinue = 1081;
inline constexpr int kDiscoveryCancel = 1109;

// First project 144.
inline constexpr int kFirstProjectDialogId = 144;
inline constexpr int kProjectLabel = 1035;
inline constexpr int kProjectEdit = 1017;
inline constexpr int kProjectHint = 1048;
inline constexpr int kUserLabel = 1037;
inline constexpr int kUserEdit = 1021;
inline constexpr int kUserHint = 1050;
inline constexpr int kPasswordLabel = 1038;
inline constexpr int kPasswordEdit = 1020;
inline constexpr int kPasswordHint = 1051;
inline constexpr int kFirstProjectContinue = 1025;
inline constexpr int kFirstProjectCancel = 1003;

// WLAN 169.
inline constexpr int kWlanDialogId = 169;
inline constexpr int kSsidLabel = 1151;
inline constexpr int kSsidCombo = 1155;
inline constexpr int kPassphraseLabel = 1152;
inline constexpr int kPassphraseEdit = 1146;
inline constexpr int kWlanContinue = 1153;
inline constexpr int kWlanCancel = 3;

// Installation 134.
inline constexpr int kInstallDialogId = 134;
inline constexpr int kInstallLog = 1104;
inline constexpr int kInstallButton = 1003;

[[nodiscard]] const ui::DialogTemplate& MainTemplate();
[[nodiscard]] const ui::DialogTemplate& ServerKindTemplate();
[[nodiscard]] const ui::DialogTemplate& ConnectionTemplate();
[[nodiscard]] const ui::DialogTemplate& DiscoveryTemplate();
[[nodiscard]] const ui::DialogTemplate& FirstProjectTemplate();
[[nodiscard]] const ui::DialogTemplate& WlanTemplate();
[[nodiscard]] const ui::DialogTemplate& InstallTemplate();

}  // namespace quillet::setup
