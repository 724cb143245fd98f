#include "platform/desktop_open.h"

#include "platform/windows/win_text.h"

#include <shellapi.h>

namespace quillet::platform {

bool OpenWithDesktop(const std::string& target) {
    if (target.empty()) return false;
    // The shell's "open" verb: the browser for an address, the registered program for a file. No
    // command line is built, so nothing in target is read as a command.
    const std::wstring w = target.find("://") != std::string::npos ? windows::Wide(target) : windows::WidePath(target);
    const auto result = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;  // the documented threshold: values up to 32 are errors
}

}  // namespace quillet::platform
