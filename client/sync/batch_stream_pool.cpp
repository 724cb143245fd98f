#include "client/sync/batch_stream_pool.h"

#include "client/sync/project_record.h"
#include "client/sync/sync_context.h"
#include "protocol/batch_transfer.h"
#include "protocol/keep_alive.h"
#include "protocol/protocol_context.h"
#include "protocol/socket_class.h"

#include <algorithm>

namespace quillet::sync {
namespace {

protocol::SessionTexts TextsOf(const ProjectRecord& p) {
    return {p.projectName, p.elementName, p.userName, p.UserPassword(), p.clientName};
}

}  // namespace

BatchStreamPool::BatchStreamPool(SyncContext& context, int wanted)
    : context_(context), texts_(TextsOf(context.project)), timing_(context.connection.context.timing) {
    const int extra = std::clamp(wanted, 0, std::clamp(context.settings.transferStreams, 1, 16) - 1);
    if (extra == 0 || !protocol::BatchTransferInForce(context.connection)) return;
    const protocol::ServerConnection& main = context.connection;
    // A stream the server does not let in (no client place left) just ends at once: the others
    // carry its share, so the back-off after a refused login would only hold the queue's end.
    timing_.loginBackoffBaseMs = 0;
    timing_.loginBackoffStepMs = 0;
    projectRoot_ = main.identity.projectRoot;
    globalKey_ = main.session.globalKey;
    announce_ = main.session.announceFeatures;
    route_ = main.route;
    notices_ = main.notices;
    extra_ = static_cast<std::size_t>(extra);
}

void BatchStreamPool::Start() {
    if (extra_ == 0 || !threads_.empty()) return;
    {
        platform::MutexLock lock(mutex_);
        if (closing_) return;
        states_.assign(extra_, State::Opening);
        tasks_.assign(extra_, nullptr);
    }
    for (std::size_t i = 0; i < extra_; ++i) threads_.emplace_back([this, i] { Serve(i); });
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

std::unique_ptr<protocol::ServerConnection> BatchStreamPool::Open() {
    const protocol::ProtocolContext& main = context_.connection.context;
    auto c = std::make_unique<protocol::ServerConnection>(
        protocol::ProtocolContext{main.shared, timing_, main.messages, main.site}, notices_);
    c->identity.projectRoot = projectRoot_;
    c->session.globalKey = globalKey_;
    c->route = route_;
    c->session.announceFeatures = announce_;
    if (context_.shutdown.IsSet() || !c->ReplaceSocket()) return nullptr;
    std::string serverHash;
    if (!protocol::OpenSession(*c, texts_, protocol::ProjectLink{}, protocol::SessionRole::Extra, serverHash) ||
        !protocol::BatchTransferInForce(*c))
        return nullptr;
    return c;
}

namespace {

// A batch that broke off closed its connection: it is out of step and takes no more work.
bool Usable(const protocol::ServerConnection& c) {
    return protocol::BatchTransferInForce(c) && c.session.socket->IsConnected() && !c.session.socket->PeerHasClosed();
}

}  // namespace

void BatchStreamPool::Serve(std::size_t index) {
    const int slot = static_cast<int>(index) + 1;
    std::unique_ptr<protocol::ServerConnection> connection = Open();
    for (;;) {
        {
            platform::MutexLock lock(mutex_);
            states_[index] = connection ? State::Open : State::Failed;
            // A pass posted meanwhile is not run by a stream that did not open.
            if (!connection) tasks_[index] = nullptr;
        }
        changed_.notify_all();
        if (!connection) return;
        const Task* task = nullptr;
        {
            // While it waits for a pass, the keep-alive thread holds the session (the lock goes
            // first, then the keep-alive hands the socket back).
            protocol::LocalWork idle(*connection);
            platform::MutexLock lock(mutex_);
            while (!closing_ && tasks_[index] == nullptr) lock.Wait(changed_);
            task = tasks_[index];
        }
        if (task == nullptr) break;
        (*task)(*connection, slot);
        const bool usable = Usable(*connection);
        bool closing = false;
        {
            platform::MutexLock lock(mutex_);
            tasks_[index] = nullptr;
            if (!usable) states_[index] = State::Opening;
            closing = closing_;
        }
        changed_.notify_all();
        // A broken connection gives way to a fresh one for the next pass, as long as the server
        // lets it in.
        if (!usable) {
            connection.reset();
            if (!closing) connection = Open();
        }
    }
    if (!context_.shutdown.IsSet())
        protocol::Logout(*connection, protocol::ProjectLink{}, protocol::SessionRole::Extra);
    {
        platform::MutexLock lock(mutex_);
        states_[index] = State::Ended;
    }
    changed_.notify_all();
}

void BatchStreamPool::Run(int wanted, const Task& task, const std::function<void()>& alongside) {
    Start();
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
