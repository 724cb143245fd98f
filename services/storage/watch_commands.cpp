// "WatchChanges" (feature::kChangePush): the connection waits for other PCs' changes of its
// project and tells its client of each, until the client ends the watch, falls silent or the
// server stops. A waiting watch costs its thread and a wake descriptor, and no time.

#include "protocol/push_frames.h"
#include "services/storage/batch_link.h"
#include "services/storage/server_features.h"

#include <algorithm>
#include <chrono>

namespace quillet::storage {
namespace {

namespace batch = protocol::batch;
using Clock = std::chrono::steady_clock;

// Each watcher of a project widens the spread of the cycles a change sets off by this much. The
// cycles of 49 PCs told in the same instant cost the server one list refresh and a short peak of
// logins that it serves within half a second; 5 ms a watcher (a quarter of a second for 49) keeps
// that peak lower at no cost in time, while a wider spread only delays the last PC.
constexpr std::uint32_t kSpreadPerWatcherMs = 5;

enum class WatchEnd { ByClient, Broken };

WatchEnd Watch(CommandContext& c, ProjectChanges::Watcher& watcher, const batch::Nonce& nonce) {
    ConnectionLink link(c.link);
    batch::BatchChannel channel(link, c.session.cipher, nonce, batch::Direction::ServerToClient);
    // The client says it is still there well within the idle time; a watch that hears nothing
    // for that long has lost its client.
    const auto quietLimit = std::chrono::seconds(c.server.config.Snapshot().idleTimeoutSeconds);
    auto heard = Clock::now();
    while (!c.server.stopping.load()) {
        batch::Frame frame;
        batch::Arrival arrival;
        while ((arrival = channel.Next(frame, 0)) == batch::Arrival::Frame) {
            heard = Clock::now();
            if (frame.type == batch::Type::StillThere) {
                if (!channel.Send(batch::Type::StillThere, {})) return WatchEnd::Broken;
            } else if (frame.type == batch::Type::BatchEnd) {
                return channel.Send(batch::Type::BatchEnd, {}) ? WatchEnd::ByClient : WatchEnd::Broken;
            } else {
                c.Log(LogLevel::Warning, "watch of changes closed: a frame that does not belong to it");
                return WatchEnd::Broken;
            }
        }
        if (arrival == batch::Arrival::Broken) return WatchEnd::Broken;
        if (const std::uint64_t changes = watcher.Take(); changes > 0) {
            const auto watchers = static_cast<std::uint32_t>(std::min<std::size_t>(
                c.server.changes.Watchers(c.session.project), protocol::push::kMostSpreadMs / kSpreadPerWatcherMs));
            const protocol::push::ChangeNews news{changes, watchers * kSpreadPerWatcherMs};
            if (!channel.Send(batch::Type::Changed, protocol::push::WriteChanged(news))) return WatchEnd::Broken;
        }
        const int left = MillisecondsLeft(heard + quietLimit);
        if (left == 0) {
            c.Log(LogLevel::Info, "watch of changes closed: nothing heard from the client for " +
                                      std::to_string(quietLimit.count()) + " s");
            return WatchEnd::Broken;
        }
        c.link.WaitForInputOr(watcher.Wake(), left);
    }
    return WatchEnd::Broken;
}

}  // namespace

void HandleWatchChanges(CommandContext& c, const protocol::RequestFrame& f) {
    const batch::Nonce nonce = NonceOf(f);
    const bool allowed = FeatureInForce(c.session, protocol::feature::kChangePush) &&
                         c.server.config.Snapshot().peerFeatures && f.kind == protocol::RequestKind::Short &&
                         f.payload.size() == batch::kNonceSize;
    if (!allowed || !NonceIsNew(c, nonce)) {
        (void)c.Status(command::kWatchChanges, status::kFailed);
        return;
    }
    const auto registration = c.server.changes.Watch(c.session.project, PcKey(c.session.user, c.session.client));
    if (!registration) {
        c.Log(LogLevel::Error, "watch of changes refused: no wake descriptor to be had");
        (void)c.Status(command::kWatchChanges, status::kFailed);
        return;
    }
    // The news is a small frame that must not wait for the client's delayed acknowledgement.
    (void)c.link.SendAtOnce();
    if (!c.Status(command::kWatchChanges, status::kOk)) return;
    // A watch is no session of the project's: the PC's own next login must be given the
    // project's current hash, not the last one known, as a transfer stream is.
    if (c.session.countsAsProjectSession) {
        c.server.projects.CloseClientSession(c.session.project, c.session.user, c.session.client);
        c.session.countsAsProjectSession = false;
    }
    c.Log(LogLevel::Info, "watching project '" + c.session.project + "' for changes");
    if (Watch(c, registration->Get(), nonce) == WatchEnd::Broken) c.link.Close();
}

}  // namespace quillet::storage
