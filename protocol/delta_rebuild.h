#pragma once
// The receiving end of a delta transfer, on either side: rebuilds the new version into an output
// file, in order, from copies of the version it holds (inside the kernel where it can) and literal
// bytes; the output's MD5 is taken by reading it back on a thread of its own, so that writing and
// hashing go on side by side. Every instruction is checked against both files: a copy within the
// old version, nothing beyond the size the sender announced.

#include "platform/file.h"
#include "protocol/delta_frames.h"
#include "protocol/written_md5.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet::protocol::batch {

class DeltaRebuild {
public:
    DeltaRebuild();

    // base: the version held, open for reading, baseSize bytes; out: the new file at outPath (a
    // temporary file of this end), open for writing, to become size bytes. Both must outlive the
    // rebuild.
    void Begin(platform::File& base, std::int64_t baseSize, platform::File& out, const std::string& outPath,
               std::int64_t size);

    // false: the instruction is outside the files, the peer is out of step. A write that fails
    // or a version that shrank meanwhile only spoils the outcome (WriteFailed, Incomplete).
    [[nodiscard]] bool Literal(std::span<const std::uint8_t> bytes);
    [[nodiscard]] bool Copy(const CopyRange& copy);

    enum class Outcome { Whole, DigestMismatch, WriteFailed, NoSpace };
    // Whether the output is size bytes with the given MD5 (32 lower-case hex digits).
    [[nodiscard]] Outcome Finish(const std::string& digest);
    [[nodiscard]] std::int64_t Produced() const { return produced_; }

private:
    void Emit(std::span<const std::uint8_t> bytes);
    void Advance(std::int64_t written);
    // false: the rest of the copy is to go through the buffer.
    bool CopyInKernel(std::int64_t& offset, std::int64_t& left);

    platform::File* base_ = nullptr;
    platform::File* out_ = nullptr;
    std::int64_t baseSize_ = 0;
    std::int64_t size_ = 0;
    std::int64_t produced_ = 0;
    std::int64_t written_ = 0;      // of those, in the output (a shrunk version leaves a gap)
    std::int64_t writtenBack_ = 0;  // output handed to the disc so far
    bool writeFailed_ = false;
    bool noSpace_ = false;
    bool incomplete_ = false;
    bool kernelCopies_ = true;
    std::unique_ptr<WrittenMd5> md5_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace quillet::protocol::batch
