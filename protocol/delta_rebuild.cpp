#include "protocol/delta_rebuild.h"

#include <algorithm>

namespace quillet::protocol::batch {

namespace {

constexpr std::int64_t kWriteBackStep = 8LL * 1024 * 1024;

}  // namespace

DeltaRebuild::DeltaRebuild() : buffer_(kDeltaBlockSize) {}

void DeltaRebuild::Begin(platform::File& base, std::int64_t baseSize, platform::File& out, std::int64_t size) {
    base_ = &base;
    out_ = &out;
    baseSize_ = baseSize;
    size_ = size;
    produced_ = 0;
    writtenBack_ = 0;
    writeFailed_ = noSpace_ = incomplete_ = false;
    // The digest on a thread of its own: taking and writing the output go on meanwhile.
    md5_ = std::make_unique<BackgroundMd5>();
}

void DeltaRebuild::Emit(std::span<const std::uint8_t> bytes) {
    produced_ += static_cast<std::int64_t>(bytes.size());
    if (writeFailed_) return;
    md5_->Add(bytes);
    if (!out_->Write(bytes.data(), bytes.size())) {
        writeFailed_ = true;
        noSpace_ = out_->FoundNoSpace();
        return;
    }
    // The disc writes while the rest arrives, instead of all at the final sync.
    if (produced_ - writtenBack_ >= kWriteBackStep) {
        out_->StartWriteBack(writtenBack_, produced_ - writtenBack_);
        writtenBack_ = produced_;
    }
}

bool DeltaRebuild::Literal(std::span<const std::uint8_t> bytes) {
    if (out_ == nullptr || static_cast<std::int64_t>(bytes.size()) > size_ - produced_) return false;
    Emit(bytes);
    return true;
}

bool DeltaRebuild::Copy(const CopyRange& copy) {
    if (out_ == nullptr || copy.offset < 0 || copy.length <= 0 || copy.offset > baseSize_ ||
        copy.length > baseSize_ - copy.offset || copy.length > size_ - produced_)
        return false;
    if (!base_->Seek(copy.offset)) {
        incomplete_ = true;
        produced_ += copy.length;
        return true;
    }
    for (std::int64_t left = copy.length; left > 0;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer_.size())));
        const std::int64_t got = base_->Read(buffer_.data(), want);
        // The version shrank or cannot be read: what is missing fails the outcome.
        if (got <= 0) {
            incomplete_ = true;
            produced_ += left;
            return true;
        }
        Emit(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
        left -= got;
    }
    return true;
}

DeltaRebuild::Outcome DeltaRebuild::Finish(const std::string& digest) {
    if (writeFailed_) return noSpace_ ? Outcome::NoSpace : Outcome::WriteFailed;
    if (md5_ == nullptr || incomplete_ || produced_ != size_ || md5_->Final() != digest) return Outcome::DigestMismatch;
    return Outcome::Whole;
}

}  // namespace quillet::protocol::batch
