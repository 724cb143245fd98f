#include "platform/environment.h"

#include "platform/windows/win_text.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace quillet::platform {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::string out;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) out = windows::PortablePath(path);
    ::CoTaskMemFree(path);
    return out;
}

}  // namespace

std::optional<std::string> GetEnv(const std::string& name) {
    const std::wstring w = windows::Wide(name);
    // An empty value also gives 0; only the error code tells it from a missing variable.
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(n, L'\0');
    value.resize(::GetEnvironmentVariableW(w.c_str(), value.data(), n));
    return windows::Utf8(value);
}

std::string HomeFolder() {
    if (std::string profile = KnownFolder(FOLDERID_Profile); !profile.empty()) return profile;
    if (auto h = GetEnv("USERPROFILE"); h && !h->empty()) return windows::PortablePath(windows::Wide(*h));
    return "C:/";
}

std::string ExecutableFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        if (n < buffer.size()) {
            const std::string path = windows::PortablePath(std::wstring_view(buffer.data(), n));
            const auto slash = path.rfind('/');
            return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        }
        if (buffer.size() > 32768) return ".";
        buffer.resize(buffer.size() * 2);
    }
}

std::string LocalAppDataFolder() {
    if (std::string local = KnownFolder(FOLDERID_LocalAppData); !local.empty()) return local;
    return HomeFolder() + "/AppData/Local";
}

std::string SettingsFolder() {
    // The roaming profile, where Windows keeps a user's settings of a program.
    if (std::string roaming = KnownFolder(FOLDERID_RoamingAppData); !roaming.empty()) return roaming + "/Quillet";
    return HomeFolder() + "/AppData/Roaming/Quillet";
}

}  // namespace quillet::platform
