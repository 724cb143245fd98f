#pragma once
// The requests of a session's start that do not wait for each other's answers, sent together to
// a server that answered feature::kPipelinedStart: the server's temperature and disc space, its
// rescan, the preparation of its list and the first look whether that list is ready. One round
// trip instead of five and the polls between them; the rescan's end is not polled, since the
// server prepares the list only once the rescan has ended.

#include <string_view>

namespace quillet::protocol {

class ServerConnection;

// Whether this session's server takes requests that follow one another before their answers.
[[nodiscard]] bool PipelinedStartInForce(const ServerConnection& connection);

struct ListFetchRequest {
    bool serverState = true;  // the temperature and the disc space too
    bool delta = false;       // "Rescan Server Delta" against baseKey instead of "Rescan Server"
    std::string_view baseKey{};
    // How long the server's rescan may take at most, and how often a shutdown is looked for
    // while it runs.
    int rescanLimitMs = 3600000;
    int rescanPollMs = 100;
};

struct ListFetchStart {
    int temperature = 0;      // SharedValues::kNoTemperature when not asked or not answered
    int discPercent = 100;    // 100 when not asked or not answered, as GetDiscSpace
    bool rescanStarted = false;
    bool prepared = false;    // the server has the list to hand ("PrepareXMLFile" answered OK)
    bool ready = false;       // ... and offered it: its digest is kept as FileReadyForTX keeps it
};

// Sends the requests at once and takes their answers in order, each logged as its own exchange
// logs it. Only where PipelinedStartInForce. A missing answer leaves the connection out of step:
// everything after it is false, and the session cannot go on.
[[nodiscard]] ListFetchStart StartListFetch(ServerConnection& connection, const ListFetchRequest& request);

}  // namespace quillet::protocol
