#pragma once
// The tray icon in each state: the client's icon 134, with a blue badge while a session runs and
// a red one after an error, a grey one while every project is paused.

#include "client/shell/tray_status.h"

#include <QIcon>

namespace quillet::shell {

[[nodiscard]] QIcon TrayStateIcon(TrayState state);

}  // namespace quillet::shell
