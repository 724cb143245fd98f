#include "protocol/delta_rebuild.h"

#include <algorithm>

namespace quillet::protocol::batch {

namespace {

constexpr std::int64_t kWriteBackStep = 8LL * 1024 * 1024;

}  // namespace

DeltaRebuild::DeltaRebuild() : buffer_(kDeltaBlockSize) {}

void DeltaRebuild::Begin(platform::File& base, std::int64_t baseSize, platform::File& out, const std::string& outPath,
                         std::int64_t size) {
    base_ = &base;
    out_ = &out;
    baseSize_ = baseSize;
    size_ = size;
    produced_ = written_ = 0;
    writtenBack_ = 0;
    writeFailed_ = noSpace_ = incomplete_ = false;
    kernelCopies_ = true;
    md5_ = std::make_unique<WrittenMd5>(outPath);
    // An output that cannot be read back has no digest: the rebuild writes nowhere and fails.
    if (!out.IsOpen() || !md5_->Started()) {
        writeFailed_ = true;
        noSpace_ = out.FoundNoSpace();
    }
}

void DeltaRebuild::Advance(std::int64_t written) {
    produced_ += written;
    written_ += written;
    md5_->Written(written_);
    // The disc writes while the rest arrives, instead of all at the final sync.
    if (written_ - writtenBack_ >= kWriteBackStep) {
        out_->StartWriteBack(writtenBack_, written_ - writtenBack_);
        writtenBack_ = written_;
    }
}

void DeltaRebuild::Emit(std::span<const std::uint8_t> bytes) {
    if (writeFailed_) {
        produced_ += static_cast<std::int64_t>(bytes.size());
        return;
    }
    if (!out_->Write(bytes.data(), bytes.size())) {
        produced_ += static_cast<std::int64_t>(bytes.size());
        writeFailed_ = true;
        noSpace_ = out_->FoundNoSpace();
        return;
    }
    Advance(static_cast<std::int64_t>(bytes.size()));
}

bool DeltaRebuild::CopyInKernel(std::int64_t& offset, std::int64_t& left) {
    while (kernelCopies_ && !writeFailed_ && left > 0) {
        const std::int64_t n = out_->CopyFrom(*base_, offset, static_cast<std::size_t>(left));
        if (n < 0) {
            kernelCopies_ = false;
            break;
        }
        // The version shrank meanwhile: what is missing fails the outcome.
        if (n == 0) {
            incomplete_ = true;
            produced_ += left;
            left = 0;
            return true;
        }
        Advance(n);
        offset += n;
        left -= n;
    }
    return left == 0;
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
    std::int64_t offset = copy.offset;
    std::int64_t left = copy.length;
    if (writeFailed_) {
        produced_ += left;
        return true;
    }
    if (CopyInKernel(offset, left)) return true;
    if (!base_->Seek(offset)) {
        incomplete_ = true;
        produced_ += left;
        return true;
    }
    while (left > 0) {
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
    if (md5_ == nullptr || incomplete_ || produced_ != size_ || written_ != size_ || md5_->Final(size_) != digest)
        return Outcome::DigestMismatch;
    return Outcome::Whole;
}

}  // namespace quillet::protocol::batch
