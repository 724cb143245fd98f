#include "client/sync/server_push.h"

#include "client/sync/project_record.h"
#include "platform/random.h"
#include "protocol/push_watch.h"
#include "protocol/session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

namespace quillet::sync {
namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

int RandomBelow(std::uint32_t bound) {
    if (bound == 0) return 0;
    std::uint32_t r = 0;
    platform::FillRandom(&r, sizeof r);
    return static_cast<int>(r % bound);
}

}  // namespace

ServerPush::ServerPush(const protocol::ServerConnection& main, const ProjectRecord& project, std::function<void()> trigger)
    : timing_(main.context.timing),
      context_{main.context.shared, timing_, main.context.messages, main.context.site}, notices_(nullptr), route_(main.route), projectRoot_(main.identity.projectRoot),
      globalKey_(main.session.globalKey), features_(main.session.announceFeatures), project_(project), trigger_(std::move(trigger)) {
    // The watch's own failures are not the user's business: the project's session reports
    // the server's state, and the interval goes on without the watch.
    timing_.loginBackoffBaseMs = 0;
    timing_.loginBackoffStepMs = 0;
}

ServerPush::~ServerPush() { Stop(); }

bool ServerPush::Start() {
    if (features_ == 0) return false;  // a plain client: the server cannot be told to watch
    stopEvent_ = platform::WakeEvent::Create();
    if (!stopEvent_) return false;
    try {
        thread_ = std::thread([this] { Main(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ServerPush::Stop() {
    stopping_.store(true);
    if (stopEvent_) stopEvent_->Set();
    if (thread_.joinable()) thread_.join();
}

bool ServerPush::Pause(int ms) {
    if (stopping_.load()) return true;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_.load()) {
        const int left = -MsSince(until);
        if (left <= 0) return false;
        std::array<platform::PollRequest, 1> wait{};
        wait[0].wake = &*stopEvent_;
        wait[0].wantRead = true;
        (void)platform::PollSockets(wait, left);
    }
    return true;
}

void ServerPush::Main() {
    const protocol::Timing& timing = context_.timing;
    int retryMs = timing.pushRetryFirstMs;
    bool cameBack = false;
    while (!stopping_.load()) {
        const auto began = Clock::now();
        const Outcome outcome = WatchOnce(cameBack);
        watching_.store(false);
        if (outcome != Outcome::Lost) return;
        // A watch that stood for a while was no failure: the next try comes soon again.
        if (MsSince(began) > timing.pushRetryMostMs) retryMs = timing.pushRetryFirstMs;
        if (Pause(retryMs)) return;
        retryMs = std::min(retryMs * 2, timing.pushRetryMostMs);
        cameBack = true;
    }
}

ServerPush::Outcome ServerPush::WatchOnce(bool& cameBack) {
    protocol::ServerConnection connection(context_, notices_);
    connection.identity.projectRoot = projectRoot_;
    connection.session.globalKey = globalKey_;
    connection.route = route_;
    connection.session.announceFeatures = features_;
    if (!connection.ReplaceSocket()) return Outcome::Lost;
    const protocol::SessionTexts texts{project_.projectName, project_.elementName, project_.userName,
                                       project_.UserPassword(), project_.clientName};
    std::string serverHash;
    if (!protocol::OpenSession(connection, texts, protocol::ProjectLink{}, protocol::SessionRole::Extra, serverHash))
        return Outcome::Lost;
    if (!protocol::PushWatch::Offered(connection)) return Outcome::NotOffered;
    protocol::PushWatch watch;
    if (!watch.Open(connection)) return Outcome::Lost;
    watching_.store(true);
    if (cameBack) {
        // What others changed while the watch was away has not been told.
        cameBack = false;
        trigger_();
    }
    const protocol::Timing& timing = context_.timing;
    auto asked = Clock::now();
    bool waitingForAnswer = false;
    while (!stopping_.load()) {
        const int sinceAsked = MsSince(asked);
        const int wait = waitingForAnswer ? timing.pushAnswerWaitMs - sinceAsked : timing.pushStillThereMs - sinceAsked;
        if (wait <= 0) {
            if (waitingForAnswer) return Outcome::Lost;  // the server or the way to it is gone
            if (!watch.SendStillThere()) return Outcome::Lost;
            asked = Clock::now();
            waitingForAnswer = true;
            continue;
        }
        protocol::push::ChangeNews news;
        switch (watch.Wait(wait, *stopEvent_, news)) {
            case protocol::PushWatch::Event::Changed:
                if (Pause(RandomBelow(news.spreadMs))) return Outcome::Stopped;
                trigger_();
                break;
            case protocol::PushWatch::Event::Answered:
                waitingForAnswer = false;
                asked = Clock::now();
                break;
            case protocol::PushWatch::Event::Nothing: break;
            case protocol::PushWatch::Event::Lost: return Outcome::Lost;
        }
    }
    return Outcome::Stopped;
}

}  // namespace quillet::sync
