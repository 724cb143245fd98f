#include "services/storage/project_registry.h"

#include <algorithm>

namespace quillet::storage {
namespace {

std::string Key(const std::string& a, const std::string& b) { return a + '\n' + b; }

}  // namespace

bool ProjectRegistry::BeginRescan(const std::string& project) {
    platform::MutexLock lock(mutex_);
    if (rescanning_.count(project) != 0) return false;
    rescanning_.emplace(project, ++rescans_);
    return true;
}

void ProjectRegistry::EndRescan(const std::string& project) {
    {
        platform::MutexLock lock(mutex_);
        rescanning_.erase(project);
    }
    rescanEnded_.notify_all();
}

bool ProjectRegistry::WaitForRescan(const std::string& project, std::chrono::milliseconds wait,
                                    const std::atomic<bool>& stop) {
    platform::MutexLock lock(mutex_);
    const auto it = rescanning_.find(project);
    if (it == rescanning_.end()) return true;
    // Clients that rescan one after the other must not keep a login out for good: only the
    // rescan seen on arrival is waited for.
    const std::uint64_t running = it->second;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    ++loginsWaiting_;
    while (!RescanEnded(project, running) && !stop) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        (void)lock.WaitUntil(rescanEnded_, std::min(deadline, now + stopLook_));
    }
    --loginsWaiting_;
    return RescanEnded(project, running);
}

bool ProjectRegistry::RescanEnded(const std::string& project, std::uint64_t running) const {
    const auto now = rescanning_.find(project);
    return now == rescanning_.end() || now->second != running;
}

int ProjectRegistry::LoginsWaiting() const {
    platform::MutexLock lock(mutex_);
    return loginsWaiting_;
}

bool ProjectRegistry::AdmitClient(const std::string& user, const std::string& client, int maxClients) {
    platform::MutexLock lock(mutex_);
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
    platform::MutexLock lock(mutex_);
    const auto it = pcs_.find(Key(user, client));
    if (it != pcs_.end() && --it->second <= 0) pcs_.erase(it);
}

bool ProjectRegistry::OpenClientSession(const std::string& project, const std::string& user, const std::string& client) {
    platform::MutexLock lock(mutex_);
    return ++sessions_[Key(project, Key(user, client))] > 1;
}

void ProjectRegistry::CloseClientSession(const std::string& project, const std::string& user,
                                         const std::string& client) {
    platform::MutexLock lock(mutex_);
    const auto it = sessions_.find(Key(project, Key(user, client)));
    if (it != sessions_.end() && --it->second <= 0) sessions_.erase(it);
}

}  // namespace quillet::storage
