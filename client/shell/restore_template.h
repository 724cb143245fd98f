#pragma once
// The template of the "Restore files..." dialog and its control ids.

#include "ui/dialog_template.h"

namespace quillet::shell {

inline constexpr int kRestoreDialogId = 133;
inline constexpr int kRestoreProjectLabel = 1101;
inline constexpr int kRestoreProjectCombo = 1102;
inline constexpr int kRestoreFilesLabel = 1103;
inline constexpr int kRestoreFilesTree = 1104;
inline constexpr int kRestoreVersionsLabel = 1105;
inline constexpr int kRestoreVersionsTree = 1106;
inline constexpr int kRestoreButton = 1107;
inline constexpr int kRestoreAsButton = 1108;
inline constexpr int kRestoreCloseButton = 1109;

[[nodiscard]] const ui::DialogTemplate& RestoreDialogTemplate();

}  // namespace quillet::shell
