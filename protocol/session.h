#pragma once
// Opening and ending a session on a ServerConnection: connect, session key, login, external
// address; logout; the temperature query.

#include "protocol/session_role.h"

#include <string>

namespace quillet::protocol {

class ServerConnection;
struct ProjectLink;

struct SessionTexts {
    std::string projectName;
    std::string elementName;  // the project's element in the configuration file
    std::string userName;
    std::string userPassword;
    std::string clientName;
};

// SessionRole::Extra: the extra connections of parallel transfers (no messages, no PostRecreateSocket, the
// project's active flag untouched). On success serverHash holds the server's total hash.
[[nodiscard]] bool OpenSession(ServerConnection& connection, const SessionTexts& texts,
                               const ProjectLink& project, SessionRole role, std::string& serverHash);
[[nodiscard]] bool GetSessionKey(ServerConnection& connection, SessionRole role);
[[nodiscard]] bool Login(ServerConnection& connection, std::string& serverHash, SessionRole role);
void Logout(ServerConnection& connection, const ProjectLink& project, SessionRole role);
// Writes the external address text into the shared values.
bool GetExternalIP(ServerConnection& connection);
// Degrees Celsius, or -1000 when not available.
[[nodiscard]] int GetTemperature(ServerConnection& connection);

}  // namespace quillet::protocol
