#include "platform/windows/win_text.h"

#include "platform/file_time.h"

namespace quillet::platform::windows {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring WidePath(const std::string& path) {
    std::wstring w = Wide(path);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    // Short paths keep the ordinary form, in which the system resolves "." and ".." itself.
    constexpr std::size_t kOldLimit = 240;
    if (w.size() < kOldLimit || w.rfind(L"\\\\?\\", 0) == 0) return w;
    const DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return w;
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
    full.resize(written);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string PortablePath(std::wstring_view wide) {
    std::string s = Utf8(wide);
    if (s.rfind("\\\\?\\", 0) == 0) s.erase(0, 4);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::int64_t UnixNanosFromUnits(std::int64_t units) { return UnixNanosFromFileTime(units); }

std::int64_t UnitsFromUnixNanos(std::int64_t nanos) {
    // Floor division, so that a time before 1970 lands on the unit that holds it.
    std::int64_t units = nanos / 100;
    if (nanos % 100 < 0) --units;
    return units + kWindowsEpochOffsetSeconds * kFileTimeUnitsPerSecond;
}

std::int64_t UnitsOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

void CloseIfValid(HANDLE handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

std::wstring RequestEventName(Request request, DWORD processId) {
    const wchar_t* what = request == Request::Stop ? L"Stop" : request == Request::SyncNow ? L"SyncNow" : L"Reload";
    return std::wstring(L"Local\\Quillet") + what + L"." + std::to_wstring(processId);
}

}  // namespace quillet::platform::windows
