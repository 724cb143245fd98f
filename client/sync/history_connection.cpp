#include "client/sync/history_connection.h"

#include "client/sync/project_record.h"
#include "protocol/session.h"

namespace quillet::sync {

HistoryConnection::HistoryConnection(const HistoryServer& server, const ProjectRecord& project)
    : connection_(server.context, nullptr), project_(project) {
    connection_.identity.projectRoot = project.rootFolder;
    connection_.session.globalKey = server.globalKey;
    connection_.session.announceFeatures = server.features;
    connection_.route = server.route;
}

HistoryConnection::~HistoryConnection() {
    if (look_) (void)look_->Close();
    if (loggedIn_) protocol::Logout(connection_, protocol::ProjectLink{}, protocol::SessionRole::Extra);
}

bool HistoryConnection::Open() {
    if (!connection_.ReplaceSocket()) return false;
    const protocol::SessionTexts texts{project_.projectName, project_.elementName, project_.userName,
                                       project_.UserPassword(), project_.clientName};
    std::string serverHash;
    loggedIn_ = protocol::OpenSession(connection_, texts, protocol::ProjectLink{}, protocol::SessionRole::Extra, serverHash);
    return loggedIn_;
}

protocol::ServerTrash* HistoryConnection::Look() {
    if (!lookTried_ && loggedIn_) {
        lookTried_ = true;
        look_.emplace();
        if (!look_->Open(connection_)) look_.reset();
    }
    return look_ ? &*look_ : nullptr;
}

}  // namespace quillet::sync
