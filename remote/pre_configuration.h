#pragma once
// The values the server remote program takes from a client pre-configuration file, and the one
// value it writes back into it after a password change.

#include "shared/client_pre_configuration.h"

#include <optional>
#include <string>

namespace quillet {
struct SiteSettings;
}

namespace quillet::remote {

inline constexpr const char* kPreConfigurationRoot = kClientPreConfigurationRoot;

struct PreConfiguration {
    std::string address;  // "Local_IP", else "Server"; empty when the file holds neither
    std::string port;     // "ListenPort", also when empty
    // Decrypted; nothing when the file holds no value, so the dialog keeps its own.
    std::optional<std::string> globalKey;
    std::optional<std::string> password;
};

// Nothing when the file cannot be loaded or its root is not "Client_PreConfiguration".
[[nodiscard]] std::optional<PreConfiguration> ReadPreConfiguration(const std::string& path,
                                                                   const SiteSettings& site);

enum class StoreResult { Saved, NotLoaded, NotSaved };

// Sets "PasswordRemote" to the stored encrypted form of password, adding the element when it is
// missing, and saves the file. The file is untouched unless the result is Saved or NotSaved.
[[nodiscard]] StoreResult StoreRemotePassword(const std::string& path, const std::string& password,
                                              const SiteSettings& site);

}  // namespace quillet::remote
