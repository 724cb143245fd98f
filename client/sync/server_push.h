#pragma once
// ServerPush: a resident client's watch of one project at its server. A thread of its own keeps a
// logged-in connection on which the server tells of other PCs' changes, and starts the project's
// cycle for each, after a random pause within the spread the server asks for (many PCs told of
// one change at once would otherwise log in in the same instant). A lost connection is tried
// again after a pause that doubles up to a limit, and its first news after coming back is a
// cycle, since changes may have passed unseen meanwhile. A server that does not offer the watch
// ends it for good: the interval alone brings others' changes then.

#include "platform/wake_event.h"
#include "protocol/server_connection.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace quillet {
class ProjectRecord;
}

namespace quillet::sync {

class ServerPush {
public:
    // main is the project's own connection, whose settings the watch's connection copies; it and
    // project must outlive the object. trigger starts a cycle; it is called on the watch's thread.
    ServerPush(const protocol::ServerConnection& main, const ProjectRecord& project, std::function<void()> trigger);
    ~ServerPush();  // Stop
    ServerPush(const ServerPush&) = delete;
    ServerPush& operator=(const ServerPush&) = delete;

    // false when no thread or wake event could be had (the interval then serves alone).
    [[nodiscard]] bool Start();
    // Ends the watch at once and joins its thread.
    void Stop();
    // Whether a watch is open at the server now (for status and tests).
    [[nodiscard]] bool Watching() const { return watching_.load(); }

private:
    enum class Outcome { Lost, NotOffered, Stopped };
    void Main();
    Outcome WatchOnce(bool& cameBack);
    // Waits up to ms on the stop event; true when the thread must end.
    bool Pause(int ms);

    protocol::Timing timing_;
    protocol::ProtocolContext context_;
    protocol::NoticeSink* notices_;
    protocol::ConnectRoute* route_;
    std::string projectRoot_, globalKey_;
    std::uint32_t features_;
    const ProjectRecord& project_;
    std::function<void()> trigger_;
    std::optional<platform::WakeEvent> stopEvent_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> watching_{false};
    std::thread thread_;
};

}  // namespace quillet::sync
