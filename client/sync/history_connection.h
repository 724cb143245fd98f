#pragma once
// HistoryConnection: a logged-in connection of its own to a project's server for a look into
// the server's trash, beside whatever the project's threads do (the role of a transfer stream).
// Logs out when destroyed.

#include "protocol/server_connection.h"
#include "protocol/server_trash.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {
class ProjectRecord;
}

namespace quillet::sync {

struct HistoryServer {
    protocol::ProtocolContext context;
    protocol::ConnectRoute* route = nullptr;  // null: direct only
    std::string globalKey;
    std::uint32_t features = 0;  // announced; 0: a plain client, which cannot look
};

class HistoryConnection {
public:
    // project must outlive the object.
    HistoryConnection(const HistoryServer& server, const ProjectRecord& project);
    ~HistoryConnection();
    HistoryConnection(const HistoryConnection&) = delete;
    HistoryConnection& operator=(const HistoryConnection&) = delete;

    // Connects and logs in; false when no session came about.
    [[nodiscard]] bool Open();
    // The look into the server's trash, null when the server does not offer it or refused it.
    [[nodiscard]] protocol::ServerTrash* Look();

private:
    protocol::ServerConnection connection_;
    const ProjectRecord& project_;
    std::optional<protocol::ServerTrash> look_;
    bool loggedIn_ = false;
    bool lookTried_ = false;
};

}  // namespace quillet::sync
