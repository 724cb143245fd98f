#pragma once
// An open file of the operating system. Owns its descriptor; closing is automatic.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::platform {

enum class FileMode {
    ReadShared,   // read only; other processes may go on reading and writing
    CreateWrite,  // create or truncate, write only
    ReadWrite,    // open an existing file for reading and writing
    Append,       // open or create, write only, positioned at the end
    CreateNew,    // create, write only; fails when the file exists
    CreatePrivate,  // like CreateNew, readable and writable by this user only (secrets)
};

class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // false when the file cannot be opened in that mode (the object stays closed).
    [[nodiscard]] bool Open(const std::string& path, FileMode mode);
    void Close();
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }

    // Bytes read (0 at the end), or -1 on an error. Retries interrupted calls.
    [[nodiscard]] std::int64_t Read(void* buffer, std::size_t count);
    // true when every byte was written.
    [[nodiscard]] bool Write(const void* data, std::size_t count);
    // Length in bytes, or -1.
    [[nodiscard]] std::int64_t Length() const;
    [[nodiscard]] bool SeekToEnd();
    [[nodiscard]] bool Seek(std::int64_t offset);
    // Copies up to count bytes of source, from its byte offset on, to this file's position, inside
    // the kernel (a file system that shares blocks shares them instead of writing them again); the
    // position of source stays. Bytes copied, 0 at the end of source, or -1 when the system copies
    // nothing between these two files: the caller then copies through a buffer, and a write that
    // fails there says why.
    [[nodiscard]] std::int64_t CopyFrom(File& source, std::int64_t offset, std::size_t count);
    // Flushes the file's data to the disk.
    [[nodiscard]] bool Sync();
    // Starts writing the given range of the file to the disk without waiting, so that a later
    // Sync of a large file finds little left to write. Only speed depends on it.
    void StartWriteBack(std::int64_t offset, std::int64_t length);
    // An exclusive advisory lock without waiting; released by Close.
    [[nodiscard]] bool TryLockExclusive();
    // Whether the last failed Open, Write or Sync failed because the file system is full (or the
    // user's quota is used up); kept past Close, so that a caller can name the cause afterwards.
    [[nodiscard]] bool FoundNoSpace() const { return noSpace_; }

private:
    std::intptr_t fd_ = -1;  // a descriptor, or a HANDLE on Windows
    bool noSpace_ = false;
};

}  // namespace quillet::platform
