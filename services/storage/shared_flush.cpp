#include "services/storage/shared_flush.h"

#include "platform/file_system.h"

#include <utility>

namespace quillet::storage {

SharedFlush::SharedFlush(FlushOne flush) : flush_(std::move(flush)) {}
SharedFlush::SharedFlush() : SharedFlush([](const std::string& path) { return platform::SyncFileSystem(path); }) {}

bool SharedFlush::Flush(const std::string& path) {
    platform::MutexLock lock(mutex_);
    Line& line = lines_[path];  // a map's elements stay where they are
    const std::uint64_t ticket = ++line.asked;
    for (;;) {
        // A flush that began after this caller arrived has ended: it answers for this caller
        // (a later one would as well, so the last result is the one to give).
        if (line.covered >= ticket) return line.lastOk;
        if (!line.running) {
            line.running = true;
            const std::uint64_t through = line.asked;  // every caller so far has made its writes
            lock.Unlock();
            const bool ok = flush_(path);
            lock.Lock();
            line.running = false;
            line.covered = through;
            line.lastOk = ok;
            done_.notify_all();
            continue;
        }
        lock.Wait(done_);
    }
}

}  // namespace quillet::storage
