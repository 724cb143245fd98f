#pragma once

#include "protocol/session_role.h"

#include <cstdint>
#include <string>
// The seam for the ways to the server beyond a direct connect: the relay branch of
// ConnectToServer and the dynamic address lookup belong to the relay layer, which implements
// this interface and is set as ServerConnection::route. So do the web-exchange transfers.

namespace quillet::protocol {

class CSocketClass;
class ServerConnection;
struct ProjectLink;

class ConnectRoute {
public:
    virtual ~ConnectRoute() = default;
    // Connects socket through the relay and introduces the client (called only while the relay
    // service is active); reports its own failures and leaves their cause in
    // connection.reports.RelayFailure().
    virtual bool ConnectViaRelay(ServerConnection& connection, CSocketClass& socket,
                                 const ProjectLink& project, SessionRole role) = 0;
    // Refreshes the resolved server address (after a failed session open or ping).
    virtual void ResolveServerAddress() = 0;
    // The web-exchange leg of a download after "PrepareReceiveFile" with route 0xAA: leaves the
    // file at TransferFilePath(..., slot).
    virtual bool DownloadViaExchange(ServerConnection& connection, const std::string& name,
                                     std::int64_t size, int slot) = 0;
};

}  // namespace quillet::protocol
