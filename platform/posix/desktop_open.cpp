#include "platform/desktop_open.h"

#include "platform/process.h"

namespace quillet::platform {

bool OpenWithDesktop(const std::string& target) { return !target.empty() && StartDetached({"xdg-open", target}); }

}  // namespace quillet::platform
