#pragma once
// An MD5 computed on a thread of its own over bytes handed to it in order: a large file's digest
// costs the reading thread a copy instead of the hash, so reading, comparing and writing go on
// while it is computed. Bytes are copied into a small ring of buffers; Add waits only when the
// hashing thread is that far behind. One object per digest, used by one thread (the one that
// calls Add and Final).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace quillet::protocol::batch {

class BackgroundMd5 {
public:
    BackgroundMd5();
    ~BackgroundMd5();
    BackgroundMd5(const BackgroundMd5&) = delete;
    BackgroundMd5& operator=(const BackgroundMd5&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    // The digest of everything added, 32 lower-case hex digits; nothing may be added after it.
    [[nodiscard]] std::string Final();

private:
    static constexpr std::size_t kSlots = 8;
    static constexpr std::size_t kSlotSize = 128 * 1024;
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t used = 0;
    };
    void Work(std::stop_token stop);

    std::mutex mutex_;  // guards the counters and the slots between them
    std::condition_variable_any changed_;
    std::vector<Slot> slots_;
    std::uint64_t filled_ = 0;  // slots handed over so far
    std::uint64_t hashed_ = 0;  // slots the worker has taken in
    std::string result_;
    bool finalAsked_ = false;
    bool finalReady_ = false;
    // Last: started once everything above exists, joined before it goes.
    std::jthread worker_;
};

}  // namespace quillet::protocol::batch
