#include "services/storage/project_registry.h"

#include <algorithm>

namespace quillet::storage {
namespace {

std::string Key(const std::string& a, const std::string& b) { return a + '\n' + b; }

}  // namespace

bool ProjectRegistry::BeginRescan(const std::string& project) {
    std::lock_guard lock(mutex_);
    if (rescanning_.count(project) != 0) return false;
    rescanning_.emplace(project, ++rescans_);
    return true;
}

void ProjectRegistry::EndRescan(const std::string& project) {
    {
        std::lock_guard lock(mutex_);
        rescanning_.erase(project);
    }
    rescanEnded_.notify_all();
}

bool ProjectRegistry::WaitForRescan(const std::string& project, std::chrono::milliseconds wait,
                                    const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    const auto it = rescanning_.find(project);
    if (it == rescanning_.end()) return true;
    // Clients that rescan one after the other must not keep a login out for good: only the
    // rescan seen on arrival is waited for.
    const std::uint64_t running = it->second;
    const auto ended = [&] {
        const auto now = rescanning_.find(project);
        return now == rescanning_.end() || now->second != running;
    };
    const auto deadline = std::chrono::steady_clock::now() + wait;
    ++loginsWaiting_;
    bool done = false;
    while (!done && !stop) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        const auto slice = std::min<std::chrono::steady_clock::duration>(left, stopLook_);
        done = rescanEnded_.wait_for(lock, slice, ended);
    }
    --loginsWaiting_;
    return done || ended();
}

int ProjectRegistry::LoginsWaiting() const {
    std::lock_guard lock(mutex_);
    return loginsWaiting_;
}

bool ProjectRegistry::AdmitClient(const std::string& user, const std::string& client, int maxClients) {
    std::lock_guard lock(mutex_);
    const std::string pc = Key(user, client);
    const auto it = pcs_.find(pc);
    if (it != pcs_.end()) {
        ++it->second;
        return true;
    }
    if (static_cast<int>(pcs_.size()) >= maxClients) return false;
    pcs_.emplace(pc, 1);
    return true;
}

void ProjectRegistry::ReleaseClient(const std::string& user, const std::string& client) {
    std::lock_guard lock(mutex_);
    const auto it = pcs_.find(Key(user, client));
    if (it != pcs_.end() && --it->second <= 0) pcs_.erase(it);
}

bool ProjectRegistry::OpenClientSession(const std::string& project, const std::string& user, const std::string& client) {
    std::lock_guard lock(mutex_);
    return ++sessions_[Key(project, Key(user, client))] > 1;
}

void ProjectRegistry::CloseClientSession(const std::string& project, const std::string& user,
                                         const std::string& client) {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(Key(project, Key(user, client)));
    if (it != sessions_.end() && --it->second <= 0) sessions_.erase(it);
}

}  // namespace quillet::storage
