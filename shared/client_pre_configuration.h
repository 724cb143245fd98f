#pragma once
// The client pre-configuration file: what the first configuration of a server hands to every
// later task (client installation, Android QR code, server update, user management, the server
// remote program). Root "Client_PreConfiguration" with ten elements in a fixed order; the three
// secrets stand in it in the stored encrypted form. It may also hold "Local_IP", which only the
// server remote program reads and nothing here writes.

#include <optional>
#include <string>

namespace quillet {

struct SiteSettings;

inline constexpr const char* kClientPreConfigurationRoot = "Client_PreConfiguration";

// The file's texts as they stand in it (trimmed); the secrets in their stored form.
struct ClientPreConfiguration {
    std::string server;                  // "Server"
    std::string listenPort;              // "ListenPort"
    std::string globalKey;               // "GlobalKey", stored form
    std::string passwordRemote;          // "PasswordRemote", stored form
    bool isVm = false;                   // "IsVM", false when missing
    std::string wwwPort;                 // "WWWPort"
    std::string relayServiceIdentifier;  // "RelayServiceIdentifier"
    std::string projectName;             // "Projectname"
    std::string userName;                // "Username"
    std::string userPassword;            // "Userpassword", stored form
    std::string localIp;                 // "Local_IP", read only
};

// Nothing when the file cannot be loaded or its root is another one: a document of another kind
// must not read as a file of empty values.
[[nodiscard]] std::optional<ClientPreConfiguration> ReadClientPreConfiguration(const std::string& path);

// The ten elements in their order, as the document text.
[[nodiscard]] std::string ClientPreConfigurationText(const ClientPreConfiguration& values);
// Writes the ten elements to path as a file only this user can read (it holds secrets), through a
// new file renamed over the old one: a failure keeps an old file unchanged.
[[nodiscard]] bool WriteClientPreConfiguration(const std::string& path, const ClientPreConfiguration& values);

// The default file name "QLT_<project>_<user>.xml", every blank as "_".
[[nodiscard]] std::string DefaultPreConfigurationName(const std::string& project, const std::string& user);

}  // namespace quillet
