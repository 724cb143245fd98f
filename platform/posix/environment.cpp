#include "platform/environment.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quillet::platform {

std::optional<std::string> GetEnv(const std::string& name) {
    const char* v = ::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string HomeFolder() {
    if (auto h = GetEnv("HOME"); h && !h->empty()) return *h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string HostName() {
    char buffer[256] = {};
    // A name that fills the buffer may lack its terminator: the last byte stays zero.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LocalAppDataFolder() {
    if (auto x = GetEnv("XDG_DATA_HOME"); x && !x->empty() && (*x)[0] == '/') return *x;
    return HomeFolder() + "/.local/share";
}

std::string SettingsFolder() {
    if (auto x = GetEnv("XDG_CONFIG_HOME"); x && !x->empty() && (*x)[0] == '/') return *x + "/Quillet";
    return HomeFolder() + "/.config/Quillet";
}

}  // namespace quillet::platform
