#include "platform/system_error.h"

#include "platform/windows/win_text.h"

namespace quillet::platform {

int LastSystemError() { return static_cast<int>(::GetLastError()); }

std::string SystemErrorText(int error) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) return "error " + std::to_string(error);
    std::wstring wide(text, n);
    ::LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.')) wide.pop_back();
    return windows::Utf8(wide);
}

}  // namespace quillet::platform
