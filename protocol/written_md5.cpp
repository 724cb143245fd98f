#include "protocol/written_md5.h"

#include "shared/md5.h"

#include <algorithm>
#include <vector>

namespace quillet::protocol::batch {
namespace {

constexpr std::size_t kReadPiece = 1024 * 1024;

}  // namespace

WrittenMd5::WrittenMd5(const std::string& path) {
    started_ = !path.empty() && file_.Open(path, platform::FileMode::ReadShared);
    if (started_) worker_ = std::jthread([this] { Work(); });
}

WrittenMd5::~WrittenMd5() {
    {
        platform::MutexLock lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void WrittenMd5::Written(std::int64_t total) {
    {
        platform::MutexLock lock(mutex_);
        if (total <= written_) return;
        written_ = total;
    }
    changed_.notify_all();
}

std::optional<std::string> WrittenMd5::Final(std::int64_t size) {
    if (!started_) return std::nullopt;
    platform::MutexLock lock(mutex_);
    finalSize_ = size;
    changed_.notify_all();
    while (!done_) lock.Wait(changed_);
    return result_;
}

void WrittenMd5::Work() {
    Md5 md5;
    std::vector<std::uint8_t> buffer(kReadPiece);
    std::int64_t hashed = 0;
    for (;;) {
        std::int64_t upTo = 0;
        {
            platform::MutexLock lock(mutex_);
            while (!stop_ && written_ <= hashed && !finalSize_) lock.Wait(changed_);
            if (stop_) return;
            upTo = finalSize_ ? std::min(written_, *finalSize_) : written_;
            // Once the writer is done, what it wrote decides: fewer bytes than asked give no digest.
            if (finalSize_ && hashed >= upTo) {
                if (hashed == *finalSize_) {
                    std::uint8_t sum[16];
                    md5.Final(sum);
                    result_ = HexLower(sum, sizeof sum);
                }
                done_ = true;
                lock.Unlock();
                changed_.notify_all();
                return;
            }
        }
        while (hashed < upTo) {
            const std::int64_t n =
                file_.Read(buffer.data(), static_cast<std::size_t>(std::min<std::int64_t>(upTo - hashed, kReadPiece)));
            // Written bytes that do not read back: no digest at all.
            if (n <= 0) {
                {
                    platform::MutexLock lock(mutex_);
                    done_ = true;
                }
                changed_.notify_all();
                return;
            }
            md5.Update(buffer.data(), static_cast<std::size_t>(n));
            hashed += n;
        }
    }
}

}  // namespace quillet::protocol::batch
