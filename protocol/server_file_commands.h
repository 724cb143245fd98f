#pragma once
// Deleting a file on the server and changing the user's password.

#include <string>

namespace quillet::protocol {

class ServerConnection;
struct ProjectLink;

// true when deleted or refused for lack of write access (handled).
[[nodiscard]] bool DeleteServerFile(ServerConnection& connection, const std::string& folder,
                                    const std::string& name);
// On success posts PostPasswordChanged and then PostStorePassword with the project.
[[nodiscard]] bool ChangeUserPassword(ServerConnection& connection, const std::string& oldPassword,
                                      const std::string& newPassword, const std::string& userName,
                                      const std::string& projectName, const ProjectLink& project);

}  // namespace quillet::protocol
