#pragma once
// Helpers of the Windows platform layer only: UTF-8 against the system's UTF-16, paths for the
// wide file functions, and file times.

#include <windows.h>
// <windows.h> renames CopyFile to CopyFileW; the name is ours (platform/file_system.h).
#undef CopyFile

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::platform::windows {

[[nodiscard]] std::wstring Wide(std::string_view utf8);
[[nodiscard]] std::string Utf8(std::wstring_view wide);
// A path for the wide file functions: separators made backslashes, and an absolute path that
// is longer than the system's old limit given the "\\?\" form, so that it is not cut at 260.
[[nodiscard]] std::wstring WidePath(const std::string& path);
// A path the system gave (backslashes) in the form the rest of the program uses (slashes).
[[nodiscard]] std::string PortablePath(std::wstring_view wide);

// Unix nanoseconds of a FILETIME-style count of 100 ns units since 1601, and back.
[[nodiscard]] std::int64_t UnixNanosFromUnits(std::int64_t units);
[[nodiscard]] std::int64_t UnitsFromUnixNanos(std::int64_t nanos);
[[nodiscard]] std::int64_t UnitsOf(const FILETIME& time);

// Closes a HANDLE unless it is INVALID_HANDLE_VALUE or null.
void CloseIfValid(HANDLE handle);

// The names of the events another process sets to ask this one (by its id) to stop, to sync at
// once or to read its configuration again: the Windows form of SIGTERM, SIGUSR1 and SIGHUP.
enum class Request { Stop, SyncNow, Reload };
[[nodiscard]] std::wstring RequestEventName(Request request, DWORD processId);

}  // namespace quillet::platform::windows
