#include "platform/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::platform {

File::~File() { Close(); }

namespace {

bool NoSpaceError(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

File::File(File&& other) noexcept : fd_(other.fd_), noSpace_(other.noSpace_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        noSpace_ = other.noSpace_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::string& path, FileMode mode) {
    Close();
    noSpace_ = false;
    int flags = O_CLOEXEC;
    switch (mode) {
        case FileMode::ReadShared: flags |= O_RDONLY; break;
        case FileMode::CreateWrite: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case FileMode::ReadWrite: flags |= O_RDWR; break;
        case FileMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
        case FileMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
        case FileMode::CreatePrivate: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    if (path.empty()) return false;
    // O_NONBLOCK so that a FIFO or device standing at the path cannot block the open; only
    // regular files are files here. A file this open makes (O_EXCL, which also refuses a link at
    // the path) is a new regular file: it needs neither, and a download makes one per file.
    const bool made = mode == FileMode::CreateNew || mode == FileMode::CreatePrivate;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | (made ? 0 : O_NONBLOCK), mode == FileMode::CreatePrivate ? 0600 : 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        noSpace_ = NoSpaceError(errno);
        return false;
    }
    if (!made) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return false;
        }
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    fd_ = fd;
    return true;
}

void File::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::int64_t File::Read(void* buffer, std::size_t count) {
    if (fd_ < 0) return -1;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool File::Write(const void* data, std::size_t count) {
    if (fd_ < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::write(fd_, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            noSpace_ = NoSpaceError(errno);
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t File::Length() const {
    if (fd_ < 0) return -1;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool File::SeekToEnd() { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_END) >= 0; }

bool File::Seek(std::int64_t offset) { return fd_ >= 0 && ::lseek(fd_, offset, SEEK_SET) >= 0; }

std::int64_t File::CopyFrom(File& source, std::int64_t offset, std::size_t count) {
#ifdef __linux__
    if (fd_ < 0 || source.fd_ < 0 || offset < 0) return -1;
    off_t from = offset;
    for (;;) {
        const ssize_t n = ::copy_file_range(static_cast<int>(source.fd_), &from, static_cast<int>(fd_), nullptr, count, 0);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
#else
    (void)source;
    (void)offset;
    (void)count;
    return -1;
#endif
}

bool File::Sync() {
    if (fd_ < 0) return false;
    if (::fsync(fd_) == 0) return true;
    noSpace_ = NoSpaceError(errno);
    return false;
}

void File::StartWriteBack(std::int64_t offset, std::int64_t length) {
#ifdef __linux__
    if (fd_ >= 0 && offset >= 0 && length > 0) (void)::sync_file_range(fd_, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
}

bool File::TryLockExclusive() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

}  // namespace quillet::platform
