#include "client/sync/batch_stream_pool.h"

#include "client/sync/project_record.h"
#include "client/sync/sync_context.h"
#include "protocol/batch_transfer.h"
#include "protocol/keep_alive.h"
#include "protocol/protocol_context.h"

#include <algorithm>

namespace quillet::sync {
namespace {

protocol::SessionTexts TextsOf(const ProjectRecord& p) {
    return {p.projectName, p.elementName, p.userName, p.UserPassword(), p.clientName};
}

}  // namespace

BatchStreamPool::BatchStreamPool(SyncContext& context) : context_(context), texts_(TextsOf(context.project)) {
    const int extra = std::clamp(context.settings.transferStreams, 1, 16) - 1;
    if (extra == 0 || !protocol::BatchTransferInForce(context.connection)) return;
    const protocol::ServerConnection& main = context.connection;
    for (int i = 0; i < extra; ++i) {
        auto stream = std::make_unique<Stream>(main.context.timing);
        // A stream the server does not let in (no client place left) just ends at once: the others
        // carry its share, so the back-off after a refused login would only hold the queue's end.
        stream->timing.loginBackoffBaseMs = 0;
        stream->timing.loginBackoffStepMs = 0;
        stream->connection = std::make_unique<protocol::ServerConnection>(
            protocol::ProtocolContext{main.context.shared, stream->timing, main.context.messages, main.context.site},
            main.notices);
        protocol::ServerConnection& c = *stream->connection;
        c.identity.projectRoot = main.identity.projectRoot;
        c.session.globalKey = main.session.globalKey;
        c.route = main.route;
        c.session.announceFeatures = main.session.announceFeatures;
        streams_.push_back(std::move(stream));
    }
    {
        platform::MutexLock lock(mutex_);
        states_.assign(streams_.size(), State::Opening);
        tasks_.assign(streams_.size(), nullptr);
    }
    for (std::size_t i = 0; i < streams_.size(); ++i) threads_.emplace_back([this, i] { Serve(i); });
}

BatchStreamPool::~BatchStreamPool() {
    Close();
    threads_.clear();
}

void BatchStreamPool::Close() {
    {
        platform::MutexLock lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
}

bool BatchStreamPool::Open(Stream& stream) {
    protocol::ServerConnection& c = *stream.connection;
    if (context_.shutdown.IsSet() || !c.ReplaceSocket()) return false;
    std::string serverHash;
    return protocol::OpenSession(c, texts_, protocol::ProjectLink{}, protocol::SessionRole::Extra, serverHash) &&
           protocol::BatchTransferInForce(c);
}

void BatchStreamPool::Serve(std::size_t index) {
    Stream& stream = *streams_[index];
    protocol::ServerConnection& connection = *stream.connection;
    const bool opened = Open(stream);
    {
        platform::MutexLock lock(mutex_);
        states_[index] = opened ? State::Open : State::Failed;
        // A pass posted meanwhile is not run by a stream that did not open.
        if (!opened) tasks_[index] = nullptr;
    }
    changed_.notify_all();
    if (!opened) return;
    const int slot = static_cast<int>(index) + 1;
    for (;;) {
        const Task* task = nullptr;
        {
            // While it waits for a pass, the keep-alive thread holds the session (the lock goes
            // first, then the keep-alive hands the socket back).
            protocol::LocalWork idle(connection);
            platform::MutexLock lock(mutex_);
            while (!closing_ && tasks_[index] == nullptr) lock.Wait(changed_);
            task = tasks_[index];
        }
        if (task == nullptr) break;
        (*task)(connection, slot);
        {
            platform::MutexLock lock(mutex_);
            tasks_[index] = nullptr;
        }
        changed_.notify_all();
    }
    if (!context_.shutdown.IsSet())
        protocol::Logout(connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    {
        platform::MutexLock lock(mutex_);
        states_[index] = State::Ended;
    }
    changed_.notify_all();
}

void BatchStreamPool::Run(int wanted, const Task& task, const std::function<void()>& alongside) {
    std::vector<std::size_t> posted;
    {
        platform::MutexLock lock(mutex_);
        for (std::size_t i = 0; !closing_ && i < states_.size() && static_cast<int>(posted.size()) < wanted; ++i) {
            if (states_[i] != State::Opening && states_[i] != State::Open) continue;
            tasks_[i] = &task;
            posted.push_back(i);
        }
    }
    changed_.notify_all();
    alongside();
    platform::MutexLock lock(mutex_);
    for (std::size_t i : posted)
        while (tasks_[i] != nullptr) lock.Wait(changed_);
}

}  // namespace quillet::sync
