#pragma once
// Dialog 102 of the password tool and its control ids.

#include "ui/dialog_template.h"

namespace quillet::hashwright {

inline constexpr int kDialogId = 102;
inline constexpr int kIconId = 131;

inline constexpr int kPasswordEdit = 1000;
inline constexpr int kGenerateButton = 1001;
inline constexpr int kHashField = 1004;
inline constexpr int kEncryptedField = 1005;
inline constexpr int kPasswordLabel = 1006;
inline constexpr int kHashLabel = 1007;
inline constexpr int kEncryptedLabel = 1008;

inline constexpr int kPasswordMaxLength = 30;

inline constexpr int kTitleSlot = 438;
inline constexpr int kPasswordLabelSlot = 439;
inline constexpr int kHashLabelSlot = 440;
inline constexpr int kEncryptedLabelSlot = 441;
inline constexpr int kGenerateSlot = 110;

[[nodiscard]] const ui::DialogTemplate& HashwrightTemplate();

}  // namespace quillet::hashwright
